/*
 * Answers the app's requests for colours, pictures, products, streams, music, photos, biography
 * and likes. Form handlers return named fields with a status, feed handlers build XML through
 * FeedWriter, and two routes send HTML pages. Sample content supplies the texts and pictures,
 * while plays, likes, stream views and scheduled streams go through the store. The live switches
 * in the RouteContext are changed by one demo route and read by the stream and break routes, so a
 * change there shows in the next answer.
 */
#include "demohosts/DemoStore.h"
#include "demohosts/FeedWriter.h"
#include "demohosts/HostRouter.h"
#include "demohosts/RouteContext.h"

#include <chrono>
#include <ctime>

namespace demohosts {

namespace {

// Whole seconds since the epoch from the system clock, the unit in which formatDateTime takes its
// argument.
std::int64_t nowSec() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Writes the time in UTC whatever the host's time zone: 0 becomes "Thursday 01 January 1970, 00:00
// UTC". With English names even a long date such as a Wednesday in September takes under 40
// characters, well within the buffer.
std::string formatDateTime(std::int64_t epochSec) {
    const std::time_t t = static_cast<std::time_t>(epochSec);
    std::tm tm{};
    // Fills the local tm instead of the static one that gmtime shares between threads.
    gmtime_r(&t, &tm);
    char buffer[64];
    std::strftime(buffer, sizeof buffer, "%A %d %B %Y, %H:%M UTC", &tm);
    return buffer;
}

// The field's name is a parameter because the endpoints carry the artist id under different names:
// other, thecode, art_id, artid and other_id.
bool isArtistField(const SampleContent& c, const FormFields& f, const char* name) {
    return field(f, name) == c.identity.artistId;
}

// Null stands both for another artist and for a song that isn't found, so callers give one answer
// for the two. The song belongs to the sample content, not to the caller.
const SampleSong* songOf(const SampleContent& c, const FormFields& f) {
    return isArtistField(c, f, "art_id") ? c.findSong(field(f, "song_name")) : nullptr;
}

// no-store keeps clients from reusing an old feed, so a reload asks the host again.
void sendXml(httplib::Response& res, std::string xml) {
    res.set_header("Cache-Control", "no-store");
    res.set_content(std::move(xml), "text/xml; charset=utf-8");
}

// Turns the live switch into a query for the coming stream. None answers without asking the store,
// the two flyer settings pass a filter, and Next leaves the switch to ask without one. An empty
// result can therefore mean either that the switch is off or that the store found no stream.
std::optional<ScheduledStream> scheduledStream(RouteContext& ctx) {
    switch (ctx.live.schedule.load()) {
    case LiveControls::Schedule::None:
        return std::nullopt;
    case LiveControls::Schedule::WithFlyer:
        return ctx.store.nextStream(nowSec(), true);
    case LiveControls::Schedule::WithoutFlyer:
        return ctx.store.nextStream(nowSec(), false);
    case LiveControls::Schedule::Next:
        break;
    }
    return ctx.store.nextStream(nowSec());
}

// A break "once" answers one check and is over.
bool breakIsOn(RouteContext& ctx) {
    // The exchange succeeds only while the mode is Once and sets it to Off in the same step, so of
    // two checks arriving together one gets the break. When it fails, it writes the mode found
    // into the local variable, which the last line then compares with On. The strong form matters:
    // a weak one may fail without cause, and a pending Once would be answered as no break.
    auto mode = LiveControls::Break::Once;
    if (ctx.live.breakMode.compare_exchange_strong(mode, LiveControls::Break::Off))
        return true;
    return mode == LiveControls::Break::On;
}

const char* breakName(LiveControls::Break mode) {
    return mode == LiveControls::Break::On ? "on" : mode == LiveControls::Break::Once ? "once" : "off";
}

// Gives the same words that switchLive accepts, so a reply can be sent back as a request. Next
// leaves the switch and shares the return at the end.
const char* scheduleName(LiveControls::Schedule schedule) {
    switch (schedule) {
    case LiveControls::Schedule::WithFlyer:
        return "flyer";
    case LiveControls::Schedule::WithoutFlyer:
        return "noflyer";
    case LiveControls::Schedule::None:
        return "none";
    case LiveControls::Schedule::Next:
        break;
    }
    return "next";
}

// Fields break (on, off, once), schedule (next, flyer, noflyer, none) and watch (app, web), each optional;
// the reply names the state after the change. An unknown value changes nothing.
FormReply switchLive(LiveControls& live, const FormFields& f) {
    const std::string breakValue = field(f, "break");
    const std::string schedule = field(f, "schedule");
    const std::string watch = field(f, "watch");
    const bool breakOk =
        breakValue.empty() || breakValue == "on" || breakValue == "off" || breakValue == "once";
    const bool scheduleOk = schedule.empty() || schedule == "next" || schedule == "flyer" ||
                            schedule == "noflyer" || schedule == "none";
    const bool watchOk = watch.empty() || watch == "app" || watch == "web";
    // All three values are checked before the first is written. With break=once and schedule=bad
    // the reply is an error and the break mode stays as it was.
    if (!breakOk || !scheduleOk || !watchOk)
        return FormReply::withStatus("status", "error").add("error", "unknown value");
    // An empty value means the field wasn't meant to change, so it skips the assignment. The last
    // branch needs no test of its own, since the check above has left just "off" for it.
    if (!breakValue.empty())
        live.breakMode = breakValue == "on"     ? LiveControls::Break::On
                         : breakValue == "once" ? LiveControls::Break::Once
                                                : LiveControls::Break::Off;
    if (!schedule.empty())
        live.schedule = schedule == "flyer"     ? LiveControls::Schedule::WithFlyer
                        : schedule == "noflyer" ? LiveControls::Schedule::WithoutFlyer
                        : schedule == "none"    ? LiveControls::Schedule::None
                                                : LiveControls::Schedule::Next;
    if (!watch.empty())
        live.watchOnWeb = watch == "web";
    // The state is read back from the switches, not from the request, so fields that weren't sent
    // are reported too. A break check arriving in between may already have used up a "once", and
    // the reply then says "off".
    return FormReply::withStatus("status", "ok")
        .add("break", breakName(live.breakMode))
        .add("schedule", scheduleName(live.schedule))
        .add("watch", live.watchOnWeb ? "web" : "app");
}

} // namespace

// The handlers registered here capture the context and its content by reference and run later, on
// requests, so both must outlive the router.
void installAppServicesRoutes(HostRouter& r, RouteContext& ctx) {
    const SampleContent& c = ctx.content;
    const std::string& artistId = c.identity.artistId;

    r.form("/my_app_color.php", "parse_var",
           {{"color", [&](const FormFields& f) {
                 // An unknown artist gets a status without a colour. Most handlers below follow
                 // this pattern, but the status field and its refusing word differ by endpoint, so
                 // they can't be unified without changing what the app reads.
                 if (!isArtistField(c, f, "other"))
                     return FormReply::withStatus("ads_flash2", "no_artist");
                 return FormReply::withStatus("ads_flash2", "ready").add("appc", c.theme);
             }}});

    // Builds one handler per picture. The image name is copied into the inner lambda because the
    // parameter is gone by the time a request arrives.
    auto infoPicture = [&](const std::string& image) {
        return [&, image](const FormFields& f) {
            if (!isArtistField(c, f, "thecode"))
                return FormReply::withStatus("ads_flash2", "none");
            return FormReply::withStatus("ads_flash2", "ready").add("image", image);
        };
    };
    r.form("/info_for_app.php", "parse_var",
           {{"receiving_info",
             [&, withPicture = infoPicture(c.infoImage)](const FormFields& f) {
                 // The switch is read on each request, so it can hide this picture while the host
                 // runs. The giving_info picture below doesn't depend on it.
                 return ctx.infoPicture ? withPicture(f) : FormReply::withStatus("ads_flash2", "none");
             }},
            {"giving_info", infoPicture(c.welcomeImage)}});

    r.form("/what_pic.php", "parse_var",
           {{"picc", [&](const FormFields& f) {
                 if (!isArtistField(c, f, "other"))
                     return FormReply::withStatus("pikk", "none");
                 return FormReply::withStatus("pikk", "ready").add("foodd", c.fallbackImage);
             }}});

    r.form("/one_app_display.php", "parse_var", {{"app_display", [&](const FormFields& f) {
                                                      const SampleProduct* p =
                                                          c.findProduct(field(f, "appid"));
                                                      // An unknown id is answered with the status alone.
                                                      // The store screen takes a product as known only on
                                                      // "ready", so the two words can't be swapped freely.
                                                      if (!p)
                                                          return FormReply::withStatus("app_info", "unknown");
                                                      return FormReply::withStatus("app_info", "ready")
                                                          .add("image", p->frontImage)
                                                          .add("apna", p->name)
                                                          .add("price", p->price)
                                                          .add("thetype", p->type);
                                                  }}});
    r.form("/one_app_display_back.php", "parse_var",
           {{"app_display", [&](const FormFields& f) {
                 // Same lookup as the front display, but the answer holds just the picture of the
                 // back.
                 const SampleProduct* p = c.findProduct(field(f, "appid"));
                 if (!p)
                     return FormReply::withStatus("app_info", "unknown");
                 return FormReply::withStatus("app_info", "ready").add("image", p->backImage);
             }}});

    r.form("/stream_info.php", "post_code",
           {{"stream_infoready",
             [&](const FormFields& f) {
                 // Another artist and an empty schedule both end as nullopt, and so as the same
                 // "no".
                 const auto stream = isArtistField(c, f, "art_id") ? scheduledStream(ctx) : std::nullopt;
                 if (!stream)
                     return FormReply::withStatus("msg", "no");
                 // Formatted once and used twice, inside the info text and as datetime, so the two
                 // can't differ. A stream with id 7 is sent as strid "7" and all "stream7".
                 const std::string when = formatDateTime(stream->startsAt);
                 FormReply reply = FormReply::withStatus("msg", "ready");
                 // thefy says whether flyernm is worth reading: it is "no" exactly when the flyer
                 // name is empty.
                 reply.addStatus("thefy", stream->flyer.empty() ? "no" : "yes")
                     .add("timdayinfo", stream->info + " (" + when + ")")
                     .add("strid", std::to_string(stream->id))
                     .add("stnam", stream->name)
                     .add("datetime", when)
                     .add("all", "stream" + std::to_string(stream->id))
                     .add("flyernm", stream->flyer);
                 return reply;
             }},
            {"stream_infoready2",
             [&](const FormFields& f) {
                 const auto stream = isArtistField(c, f, "art_id") ? scheduledStream(ctx) : std::nullopt;
                 // The same msg as for a stream watched on the web; the empty all is what tells
                 // that there is no stream.
                 if (!stream)
                     return FormReply::withStatus("msg", "web").add("all", "");
                 // Checked after the stream is known, so the switch to web changes msg and leaves
                 // the stream's name in all the same.
                 if (ctx.live.watchOnWeb)
                     return FormReply::withStatus("msg", "web")
                         .add("all", "stream" + std::to_string(stream->id));
                 // An empty msg: the stream is watched in the app.
                 return FormReply::withStatus("msg", "").add("all", "stream" + std::to_string(stream->id));
             }},
            {"add_count", [&](const FormFields& f) {
                 // Takes the artist and stream as sent, without comparing them with the sample
                 // artist, and replies with the count that the store returns.
                 const std::int64_t views = ctx.store.addStreamView(field(f, "artid"), field(f, "stream"));
                 return FormReply::withStatus("msg", "ready").add("views", std::to_string(views));
             }}});

    r.form("/social_links.php", "parse_var", {{"s_media", [&](const FormFields& f) {
                                                   if (!isArtistField(c, f, "artid"))
                                                       return FormReply::withStatus("ads_flash", "none");
                                                   FormReply reply =
                                                       FormReply::withStatus("ads_flash", "ready");
                                                   // Each link's key becomes a field name in the reply,
                                                   // so a link added to the content is sent without a
                                                   // change here.
                                                   for (const auto& [key, url] : c.socialLinks)
                                                       reply.add(key, url);
                                                   return reply;
                                               }}});

    r.form("/get_slinks.php", "requester",
           {{"s_media",
             [&](const FormFields& f) {
                 // Says just whether the song is known; the text itself comes from songmedia
                 // below.
                 return FormReply::withStatus("ads_flash", songOf(c, f) ? "ready" : "none");
             }},
            {"songmedia", [&](const FormFields& f) {
                 // Here ads_flash carries the sentence itself instead of a status word, so an
                 // unknown song is told by an empty value.
                 const SampleSong* s = songOf(c, f);
                 if (!s)
                     return FormReply::withStatus("ads_flash", "");
                 return FormReply::withStatus("ads_flash", "Listening to " + s->title + " by " +
                                                               c.identity.artistName + " from " +
                                                               s->albumName + ". https://example.com/listen");
             }}});

    r.form("/chk_brk.php", "requester", {{"BR_THROU", [&](const FormFields& f) {
                                              // The artist is checked before breakIsOn is called,
                                              // because that call can use up a "once"; a request
                                              // for another artist leaves it waiting.
                                              if (!isArtistField(c, f, "art_id"))
                                                  return FormReply::withStatus("st_BREK", "no");
                                              return FormReply::withStatus("st_BREK",
                                                                           breakIsOn(ctx) ? "readdy" : "no");
                                          }}});

    // The demo's own switches for the live section (README: "Live streams").
    r.form("/demo/live", [&](const FormFields& f) { return switchLive(ctx.live, f); });

    r.get("/music_xml_parse.php", [&](const httplib::Request& req, httplib::Response& res) {
        const FeedId id = splitFeedId(req.get_param_value("id"));
        FeedWriter feed("music");
        // For another artist the feed is still finished and sent, with no store name and no
        // products, so the client gets XML in either case.
        if (id.first == artistId) {
            feed.element("storeName", c.identity.artistName + " store");
            feed.openGroup("products");
            for (const auto& p : c.products)
                feed.song({{"showID", p.id},
                           {"showName", "<b>" + p.name + "</b>"},
                           {"showImage", p.frontImage},
                           {"showPrice", p.price}});
            feed.closeGroup();
        }
        sendXml(res, feed.finish());
    });

    // Makes the handler for both song feeds, which differ only in the biography. trackFeed is
    // copied into the handler, since the parameter doesn't live on until the request.
    auto albumFeed = [&](bool trackFeed) {
        return [&, trackFeed](const httplib::Request& req, httplib::Response& res) {
            // The feed id is split into parts: the first names the artist, the middle one the
            // album. If no album matches, the feed goes out without songs.
            const FeedId id = splitFeedId(req.get_param_value("id"));
            const SampleAlbum* album = c.findAlbum(id.first, id.middle);
            FeedWriter feed("songs");
            if (album) {
                feed.element("albumTitle", album->name);
                for (std::size_t i = 0; i < album->songs.size(); ++i) {
                    const SampleSong& s = album->songs[i];
                    FeedWriter::Children children = {{"songTitle", s.title},
                                                     {"songArtist", c.identity.artistName},
                                                     {"songPath", c.songFolder(album->name)},
                                                     {"songAlbum", album->name}};
                    // The track feed leaves out songBio; the other fields are the same in both
                    // feeds.
                    if (!trackFeed)
                        children.emplace_back("songBio", s.bio);
                    // The second and third songs come inside a side group, as real feeds nest them.
                    if (i == 1)
                        feed.openGroup("side");
                    feed.song(children);
                    if (i == 2)
                        feed.closeGroup();
                }
            }
            sendXml(res, feed.finish());
        };
    };
    r.get("/all_mem_songs_xml.php", albumFeed(false));
    r.get("/all_mem_songs_xml_2.php", albumFeed(true));

    r.form("/songplays.php", "requester",
           {{"songplay", [&](const FormFields& f) {
                 const std::string song = field(f, "song");
                 // The play is recorded with the member and song as sent, without a lookup in the
                 // content. The reply then reports the song's likes, not its plays.
                 ctx.store.addPlay("album", field(f, "memid"), song);
                 return FormReply::withStatus("notes", "ready")
                     .add("likss", std::to_string(ctx.store.likeCount(field(f, "memid"), song)));
             }}});

    r.get("/photos_xml_parse.php", [&](const httplib::Request& req, httplib::Response& res) {
        const FeedId id = splitFeedId(req.get_param_value("id"));
        FeedWriter feed("photos");
        // As in the product feed, another artist gets a finished feed without entries.
        if (id.first == artistId) {
            feed.openGroup("gallery");
            for (const auto& p : c.artistPhotos)
                feed.song({{"showImage", p.image},
                           {"showName", p.name},
                           {"showID", p.id},
                           {"showDate", p.date},
                           {"showTime", p.time},
                           {"showBio", p.bio},
                           {"showColor", p.color},
                           {"showURL", p.url}});
            feed.closeGroup();
        }
        sendXml(res, feed.finish());
    });

    r.get("/album_pics_parse.php", [&](const httplib::Request& req, httplib::Response& res) {
        const FeedId id = splitFeedId(req.get_param_value("id"));
        const SampleAlbum* album = c.findAlbum(id.first, id.middle);
        FeedWriter feed("pics");
        if (album) {
            for (int i = 1; i <= 4; ++i) {
                // Photos 1 and 2 stand directly in the feed, while 3 and 4 go into a group that is
                // closed after the loop, so a reader has to handle both depths.
                if (i == 3)
                    feed.openGroup("session");
                // The date is put together with a fixed zero, so photo 4 gives 2024-03-04; the
                // pattern holds for numbers up to 9.
                feed.song({{"showImage", c.albumPhoto(album->name, i)},
                           {"showName", album->name + " photo " + std::to_string(i)},
                           {"showID", std::to_string(i)},
                           {"showDate", "2024-03-0" + std::to_string(i)}});
            }
            feed.closeGroup();
        }
        sendXml(res, feed.finish());
    });

    r.form("/get_bio_parse.php", "parse_var",
           {{"thebio", [&](const FormFields& f) {
                 if (!isArtistField(c, f, "other"))
                     return FormReply::withStatus("app_info", "none");
                 return FormReply::withStatus("app_info", "ready").add("bio", c.biography);
             }}});
    r.form("/artist_rep_code.php", "parse_var", {{"getbio", [&](const FormFields& f) {
                                                      // The same check as for the biography, but this
                                                      // endpoint carries the artist id in other_id.
                                                      if (!isArtistField(c, f, "other_id"))
                                                          return FormReply::withStatus("ads_flash", "none");
                                                      return FormReply::withStatus("ads_flash", "ready")
                                                          .add("bran", c.brandText)
                                                          .add("theurl", c.brandUrl);
                                                  }}});

    r.get("/the_app_photos.php", [&](const httplib::Request& req, httplib::Response& res) {
        const FeedId id = splitFeedId(req.get_param_value("id"));
        std::string body;
        if (id.first == artistId) {
            // Image and name are escaped because they go into an attribute and into text, where a
            // quote or an angle bracket would break the markup. The slash in front makes the path
            // start at the host's root.
            for (const auto& p : c.artistPhotos)
                body += "<figure><img src=\"/" + DemoStore::htmlEscape(p.image) + "\" alt=\"\"><figcaption>" +
                        DemoStore::htmlEscape(p.name) + "</figcaption></figure>\n";
        } else {
            body = "<p>No photos for this artist.</p>";
        }
        HostRouter::sendHtml(res, c.identity.artistName + " photos", body);
    });

    r.get("/app_video.php", [&](const httplib::Request& req, httplib::Response& res) {
        // Compares the whole id parameter, without the splitting that the feeds and the photo page
        // use, so an id with further parts gets the page without a video.
        if (req.get_param_value("id") != artistId) {
            HostRouter::sendHtml(res, "Video", "<p>No video for this artist.</p>");
            return;
        }
        HostRouter::sendHtml(res, c.videoName,
                             "<video controls autoplay width=\"320\" src=\"/" +
                                 DemoStore::htmlEscape(c.appVideo) + "\"></video>");
    });

    r.form("/music_swf.php", "requester",
           {{"swf", [&](const FormFields& f) {
                 // Looks the album up by artist and name together, so a known name under another
                 // artist is answered "no".
                 const bool known = c.findAlbum(field(f, "artid"), field(f, "albumname")) != nullptr;
                 return FormReply::withStatus("ads_flash", known ? "ready" : "no");
             }}});

    r.form("/adlikes.php", "requester",
           {{"adlik_add", [&](const FormFields& f) {
                 // Checked before anything is stored, so a like for an unknown song or artist
                 // leaves no record.
                 if (!songOf(c, f))
                     return FormReply::withStatus("replyMsg", "no");
                 ctx.store.addLike(field(f, "art_id"), field(f, "song_name"), "add");
                 // The count is read after the like is added, so the reply reflects the store's
                 // state after this request.
                 return FormReply::withStatus("replyMsg", "ready")
                     .add("likes",
                          std::to_string(ctx.store.likeCount(field(f, "art_id"), field(f, "song_name"))));
             }}});

    r.form("/app_liner_notes_parse.php", "requester",
           {{"notes", [&](const FormFields& f) {
                 // The artist and album are matched in one lookup, so a wrong value in either
                 // field gives the same "no" and no notes.
                 const SampleAlbum* album = c.findAlbum(field(f, "memid"), field(f, "albname"));
                 if (!album)
                     return FormReply::withStatus("ads_flash", "no");
                 return FormReply::withStatus("ads_flash", "ready").add("notesby", album->linerNotes);
             }}});

    r.media(ctx.appMedia);
}

} // namespace demohosts
