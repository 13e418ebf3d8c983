/*
 * Takes over an app's layouts, clip classes and service callback, and runs that callback on the
 * root it is given.
 */
#include "platform/stage/AppBody.h"

namespace stage {

AppBody::AppBody(std::string name, LayoutLibrary layouts, ClipRegistry clips, std::string rootClass,
                 ServiceSetUp setUpServices)
    : m_name(std::move(name)), m_layouts(std::move(layouts)), m_clips(std::move(clips)),
      m_rootClass(std::move(rootClass)), m_setUpServices(std::move(setUpServices)) {}

void AppBody::setUpServices(Clip& root) const {
    // An empty callback is allowed, and calling one would throw.
    if (m_setUpServices) {
        m_setUpServices(root);
    }
}

} // namespace stage
