#pragma once

#include "app/AlbumApp.h"
#include "identity/SharedValues.h"
#include "net/ServiceClient.h"
#include "platform/fake/FakePlatform.h"
#include "platform/stage/Stage.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

// One clip of the album app on the fake platform, made from the album module's own layouts and classes,
// with the album's identity in its shared values as the album app shell leaves it.
class AlbumFixture : public ::testing::Test {
protected:
    using Fields = std::map<std::string, std::string>;

    struct FeedSong {
        std::string title;
        std::string artist = "Nova Lark";
        std::string path = "members/demo01/songs";
        std::string bio = "";
    };

    static net::HostBaseUrls hosts() {
        return {"http://apps.test", "http://company.test", "http://network.test", "http://ads.test",
                "http://radio.test"};
    }

    stage::Clip* start(const std::string& className) {
        layouts = app::albumLayoutLibrary();
        registry = {};
        app::registerAlbumAppClips(registry);
        theStage.reset();
        shared = std::make_shared<identity::SharedValues>();
        shared->set(identity::keys::GlobalUsername, "Night Drive");
        shared->set(identity::keys::GlobalUsername2, "Nova Lark");
        shared->set(identity::keys::GlobalUsername3, "other77");
        theStage = std::make_unique<stage::Stage>(fake.platform(), layouts, registry);
        auto client = std::make_shared<net::ServiceClient>(fake.http, fake.log, hosts());
        // As the artist app has it: the lost hosts are probed with the company notice request.
        client->watchReachability(
            fake.clock, fake.network,
            net::ServiceRequest(net::Host::Company, "/company_copyright.php").field("post_code", "newyear"));
        theStage->provide(std::move(client));
        theStage->provide(shared);
        return theStage->setRoot(className);
    }

    static std::string songFeed(const std::vector<FeedSong>& songs) {
        std::string xml = "<songs>";
        for (const auto& s : songs) {
            xml += "<Song><songTitle>" + s.title + "</songTitle><songArtist>" + s.artist +
                   "</songArtist><songPath>" + s.path + "</songPath><songBio>" + s.bio +
                   "</songBio><songAlbum>Night Drive</songAlbum></Song>";
        }
        return xml + "</songs>";
    }
    static fake::FakeSoundFile file(int lengthMs, int downloadMsPerSecond = 20'000) {
        fake::FakeSoundFile f;
        f.lengthMs = lengthMs;
        f.downloadMsPerSecond = downloadMsPerSecond;
        return f;
    }

    stage::Stage& stage() { return *theStage; }
    stage::DisplayObject* at(const std::string& path) { return theStage->findByPath(path); }
    stage::Clip* clipAt(const std::string& path) { return dynamic_cast<stage::Clip*>(at(path)); }
    std::string textAt(const std::string& path) {
        if (auto* text = dynamic_cast<stage::TextField*>(at(path))) {
            return text->text();
        }
        if (auto* value = dynamic_cast<stage::ValueField*>(at(path))) {
            return value->text();
        }
        return "<no text at " + path + ">";
    }
    void tap(const std::string& path) {
        ASSERT_TRUE(fake::tap(*theStage, path)) << path << " cannot be tapped";
    }
    // A tap on row k (from 0) of the list at that path.
    void tapRow(const std::string& listPath, int k) {
        auto* list = dynamic_cast<stage::ListControl*>(at(listPath));
        ASSERT_NE(list, nullptr) << listPath;
        const stage::Point origin = list->globalPosition();
        const stage::Point point{origin.x + 20,
                                 origin.y + list->rowHeight() * (k - list->firstVisibleRow() + 0.5)};
        theStage->pointerDown(point);
        theStage->pointerUp(point);
    }
    // A change of song passes its restart frame and reaches the playing frame on the next frame.
    void passRestart() { fake.clock.advance(100); }
    fake::FakeSound* sound() { return fake.sounds.latest(); }

    fake::FakePlatform fake;
    stage::LayoutLibrary layouts;
    stage::ClipRegistry registry;
    std::shared_ptr<identity::SharedValues> shared;
    std::unique_ptr<stage::Stage> theStage;
};
