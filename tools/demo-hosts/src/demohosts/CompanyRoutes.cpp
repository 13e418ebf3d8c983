#include "demohosts/HostRouter.h"
#include "demohosts/RouteContext.h"

namespace demohosts {

void installCompanyRoutes(HostRouter& r, RouteContext& ctx) {
    const SampleContent& c = ctx.content;
    r.form("/company_copyright.php", "post_code", {{"newyear", [&](const FormFields&) {
                                                        return FormReply::withStatus("ads_flash", "ready")
                                                            .add("cW", c.companyNotice)
                                                            .add("thesite", c.companySite);
                                                    }}});
    // The host works the position out "by itself"; the demo places every device in the same city.
    r.form(
        "/getmygeo.php", "post_code",
        {{"getgeo", [](const FormFields&) {
              return FormReply::withStatus("replyMsg", "success").add("LAT", "53.4808").add("LON", "-2.2426");
          }}});
}

} // namespace demohosts
