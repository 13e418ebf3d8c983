/*
 * Answers the radio host's song feed from the sample catalogue and serves its media. The handler
 * runs long after this function returns and uses the content by reference, so the context must
 * outlive the router.
 */
#include "demohosts/FeedWriter.h"
#include "demohosts/HostRouter.h"
#include "demohosts/RouteContext.h"

namespace demohosts {

void installRadioRoutes(HostRouter& r, RouteContext& ctx) {
    const SampleContent& c = ctx.content;

    r.get("/reg_state_song_ART_APP.php", [&](const httplib::Request& req, httplib::Response& res) {
        FeedWriter feed("radio");
        // The id is compared with the artist's name, not the artist id. Any other value gets a
        // feed without station or songs.
        if (req.get_param_value("id") == c.identity.artistName) {
            feed.element("station", c.identity.artistName + " Radio");
            const auto songs = c.allSongs();
            for (std::size_t i = 0; i < songs.size(); ++i) {
                const SampleSong& s = *songs[i];
                // Song 0 goes into nowPlaying and songs 1 to 3 into upNext; any further ones
                // follow outside both groups.
                if (i == 0)
                    feed.openGroup("nowPlaying");
                if (i == 1)
                    feed.openGroup("upNext");
                feed.song({{"songTitle", s.title},
                           {"songArtist", c.identity.artistName},
                           {"songArtistID", c.identity.artistId},
                           {"songStremID", "radio-" + std::to_string(s.songId)},
                           {"songID", std::to_string(s.songId)},
                           {"songFeat", s.featuring},
                           {"songProd", s.producer},
                           {"songLab", s.label},
                           {"songAlbum", s.albumName},
                           {"songSale", "https://example.com/buy/" + std::to_string(s.songId)}});
                if (i == 0 || i == 3)
                    feed.closeGroup();
            }
        }
        res.set_header("Cache-Control", "no-store");
        res.set_content(feed.finish(), "text/xml; charset=utf-8");
    });

    r.media(ctx.radioMedia);
}

} // namespace demohosts
