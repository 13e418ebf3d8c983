#pragma once

#include <QObject>

// A Qt plugin of another kind, which the module loader must refuse without making its root object.
class OtherPlugin : public QObject {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "app.artist.SomethingElse/1")

public:
    OtherPlugin();
};
