/*
 * Answers the advert requests of the app: which advert to show, and reports of adverts seen or
 * clicked. Screen and exit adverts are handed out in turn from two sample lists, each with its own
 * counter in the shared RouteContext, while reports go to its store as advert events. The handlers
 * keep references to the context and its content, so these must outlive the router.
 */
#include "demohosts/HostRouter.h"
#include "demohosts/RouteContext.h"

namespace demohosts {

namespace {

// Click reports carry the member credential (e-mail, password, artist id). Only the e-mail is
// kept: the password never reaches the database.
std::string emailOf(const std::string& credential) {
    return credential.substr(0, credential.find('*'));
}

} // namespace

void installAdsRoutes(HostRouter& r, RouteContext& ctx) {
    const SampleContent& c = ctx.content;

    r.form("/app_ads_list.php", "requester",
           {{"ads", [&](const FormFields&) {
                 const auto& list = c.screenAdverts;
                 // The counter is taken first and raised after, so three adverts come as 0, 1, 2,
                 // 0. The list must hold at least one advert, since its size is the divisor.
                 const SampleAdvert& ad = list[ctx.screenAdvertTurn++ % list.size()];
                 return FormReply::withStatus("ads_flash", ad.name).add("thelink", ad.link);
             }}});

    // One endpoint, two role fields: the impression report and the click report.
    r.form("/app_ads_list_points.php", [&](const FormFields& f) {
        // Checked first, so a request carrying both role fields counts as an impression. An
        // impression records the advert's name and leaves the member and page columns empty.
        if (field(f, "parse_var") == "impress") {
            ctx.store.addAdEvent("impression", field(f, "ad_name"), "", "", "", "");
            return FormReply::withStatus("replyMsg", "success");
        }
        if (field(f, "post_code") == "point") {
            ctx.store.addAdEvent("click", field(f, "ad_name"), field(f, "artistname"), field(f, "Apptype"),
                                 field(f, "Page"), emailOf(field(f, "passemail")));
            return FormReply::withStatus("replyMsg", "success");
        }
        return HostRouter::unknownRequest();
    });

    r.form("/app_artist_ads_big.php", "requester",
           {{"ads", [&](const FormFields&) {
                 const auto& list = c.exitAdverts;
                 // Has a counter of its own, so requests for screen adverts don't shift the order
                 // of exit adverts.
                 const SampleAdvert& ad = list[ctx.exitAdvertTurn++ % list.size()];
                 return FormReply::withStatus("ads_flash", ad.name).add("thelink", ad.link);
             }}});

    r.form("/app_artist_ads_big_points.php", "post_code",
           {{"point", [&](const FormFields& f) {
                 // An exit click is stored with an empty e-mail column; the credential field isn't
                 // read here.
                 ctx.store.addAdEvent("exit_click", field(f, "ad_name"), field(f, "artistname"),
                                      field(f, "Apptype"), field(f, "Page"), "");
                 return FormReply::withStatus("replyMsg", "success");
             }}});

    r.form("/ads_video.php", "requester", {{"Pondwick_1", [&](const FormFields&) {
                                                // The video address is absolute, built on the base
                                                // URL of the ads host, and the duration is sent as
                                                // text in seconds.
                                                return FormReply::withStatus("msg", "yes")
                                                    .add("breif", c.videoAdvertText)
                                                    .add("theurl", c.videoAdvertLink)
                                                    .add("vidds",
                                                         ctx.baseUrl(HostKind::Ads) + "/app_ads/spot.mp4")
                                                    .add("dur", std::to_string(c.videoAdvertDurationSec));
                                            }}});

    r.media(ctx.adsMedia);
}

} // namespace demohosts
