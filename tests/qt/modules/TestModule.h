#pragma once

#include "qt/AppModule.h"

#include <QObject>

// A real app module for the loader's tests: a one-frame body whose root writes and shows its own shared
// value, built as a plugin library the way the album module is.
class TestModule : public QObject, public qtplatform::AppModule {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ARTIST_APP_MODULE_IID)
    Q_INTERFACES(qtplatform::AppModule)

public:
    std::shared_ptr<const stage::AppBody> body() override;
};
