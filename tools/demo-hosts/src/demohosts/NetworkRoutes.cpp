#include "demohosts/DemoStore.h"
#include "demohosts/FeedWriter.h"
#include "demohosts/HostRouter.h"
#include "demohosts/RouteContext.h"
#include "demohosts/TextField.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace demohosts {

namespace {

constexpr long kKeepAliveMs = 15000;
constexpr long kStreamPollMs = 1000;

struct Credential {
    std::string email;
    std::string password;
    std::string artistId;
};

// "email*password*artistid": the e-mail ends at the first "*" and the artist id begins after the
// last, so a password that holds "*" comes through whole.
std::optional<Credential> parseCredential(const std::string& text) {
    const std::size_t first = text.find('*');
    const std::size_t last = text.rfind('*');
    if (first == std::string::npos || last == first)
        return std::nullopt;
    return Credential{text.substr(0, first), text.substr(first + 1, last - first - 1), text.substr(last + 1)};
}

std::vector<std::string> splitRaw(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}

// The first `count` parts, each decoded, joined again by "*".
std::string joinDecoded(const std::vector<std::string>& parts, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count && i < parts.size(); ++i) {
        if (i > 0)
            out.push_back('*');
        out += percentDecode(parts[i], true);
    }
    return out;
}

// The raw (still percent-encoded) value of one query parameter: member links separate their
// parts with literal "*" and escape a "*" inside a part, which decoding would no longer tell apart.
std::string rawQueryValue(const httplib::Request& req, const std::string& name) {
    const std::size_t q = req.target.find('?');
    if (q == std::string::npos)
        return {};
    for (const std::string& pair : splitRaw(req.target.substr(q + 1), '&')) {
        if (pair.compare(0, name.size() + 1, name + "=") == 0)
            return pair.substr(name.size() + 1);
    }
    return {};
}

FormReply loginReply(RouteContext& ctx, const std::string& email, const std::string& password) {
    const auto member = ctx.store.login(email, password);
    if (!member)
        return FormReply::withStatus("return_msg", "no_good");
    ctx.store.setCurrentMember(member->id);
    return FormReply::withStatus("return_msg", "all_good").add("memid", std::to_string(member->id));
}

bool isTwelveDigits(const std::string& text) {
    return text.size() == 12 &&
           std::all_of(text.begin(), text.end(), [](unsigned char ch) { return std::isdigit(ch); });
}

void sendPlainForm(httplib::Response& res, int status, const FormPairs& pairs) {
    res.status = status;
    res.set_content(encodeForm(pairs), "text/plain; charset=utf-8");
}

std::string memberPage(RouteContext& ctx, const std::string& credentialText, const std::string& heading) {
    std::string who = "<p>You are not signed in. Sign in from the app to see your member page.</p>";
    if (const auto cred = parseCredential(credentialText)) {
        if (const auto member = ctx.store.login(cred->email, cred->password))
            who = "<p>Signed in as <b>" + DemoStore::htmlEscape(member->username) + "</b>.</p>";
        else
            who = "<p>Your sign-in details were not recognised.</p>";
    }
    // A link on to the network's own pages, so that a view's history has somewhere to go and come back from.
    return "<p>" + heading + "</p>\n" + who +
           "\n<p><a id=\"more\" href=\"/member_info.php?page=1\">How member pages work</a></p>";
}

} // namespace

void installNetworkRoutes(HostRouter& r, RouteContext& ctx) {
    const SampleContent& c = ctx.content;

    r.form("/get_swf.php", "parse_var", {{"swfff", [&](const FormFields&) {
                                              const auto [artist, album] = ctx.store.chosenAlbum(c);
                                              const auto member = ctx.store.currentMember();
                                              return FormReply::withStatus("ads_flash", "ready")
                                                  .add("art_otherid", artist)
                                                  .add("artname", c.identity.artistName)
                                                  .add("album_appname", album)
                                                  .add("sub_email", member ? member->email : std::string())
                                                  .add("theserver", ctx.streamServer);
                                          }}});

    r.form("/get_swf2.php", "parse_var", {{"swfff5", [&](const FormFields& f) {
                                               const auto member = ctx.store.currentMember();
                                               if (field(f, "app_id") != c.identity.artistId || !member)
                                                   return FormReply::withStatus("ads_flash", "none");
                                               return FormReply::withStatus("ads_flash", "ready")
                                                   .add("subid", std::to_string(member->id))
                                                   .add("subnam", member->username)
                                                   .add("sub_email", member->email)
                                                   .add("sub_State", member->state)
                                                   .add("alertcode", "0");
                                           }}});

    r.form("/logout_app.php", "post_code", {{"log_out", [&](const FormFields&) {
                                                 ctx.store.setCurrentMember(std::nullopt);
                                                 return FormReply::withStatus("replyMsg", "success");
                                             }}});

    r.get("/out_login.php", [&](const httplib::Request& req, httplib::Response& res) {
        // credential "*" first value "*" second value "*" kind, each part percent-encoded.
        std::vector<std::string> parts = splitRaw(rawQueryValue(req, "mem"), '*');
        if (parts.size() < 4) {
            HostRouter::sendHtml(res, "Member page", "<p>This link is not complete.</p>");
            return;
        }
        const std::string kind = percentDecode(parts.back(), true);
        const std::string second = percentDecode(parts[parts.size() - 2], true);
        const std::string first = percentDecode(parts[parts.size() - 3], true);
        const std::string credential = joinDecoded(parts, parts.size() - 3);
        const std::string heading = "Page kind <b>" + DemoStore::htmlEscape(kind) + "</b> for <b>" +
                                    DemoStore::htmlEscape(first) + "</b> (" + DemoStore::htmlEscape(second) +
                                    ")";
        HostRouter::sendHtml(res, c.identity.artistName + " member page",
                             memberPage(ctx, credential, heading));
    });

    // Small pages linked from every member page, each to the next; the credential never travels in them.
    r.get("/member_info.php", [&](const httplib::Request& req, httplib::Response& res) {
        int page = 1;
        try {
            page = std::clamp(std::stoi(req.get_param_value("page")), 1, 3);
        } catch (const std::exception&) {
        }
        std::string body = "<p>Member pages, part " + std::to_string(page) + " of 3.</p>";
        if (page < 3)
            body += "<p><a id=\"more\" href=\"/member_info.php?page=" + std::to_string(page + 1) +
                    "\">Read on</a></p>";
        HostRouter::sendHtml(res, c.identity.artistName + " member pages", body);
    });

    r.get("/out_login_merch.php", [&](const httplib::Request& req, httplib::Response& res) {
        std::vector<std::string> parts = splitRaw(rawQueryValue(req, "mem"), '*');
        const std::string credential = parts.empty() ? std::string() : joinDecoded(parts, parts.size() - 1);
        HostRouter::sendHtml(
            res, c.identity.artistName + " merch",
            memberPage(ctx, credential,
                       "Order form for " + DemoStore::htmlEscape(c.identity.artistName) + " merchandise."));
    });

    r.form("/getmygeo.php", "requester", {{"geo", [&](const FormFields& f) {
                                               ctx.store.addPosition("device", field(f, "latt"),
                                                                     field(f, "lonn"));
                                               return FormReply::withStatus("replyMsg", "success");
                                           }}});

    r.form("/radio_get.php", "requester",
           {{"stream_covers", [&](const FormFields&) {
                 const auto& covers = c.radioCovers;
                 return FormReply::withStatus("songnam", covers[ctx.radioCoverTurn++ % covers.size()]);
             }}});

    r.form("/putstat_radio.php", "requester", {{"the_nameAPP", [&](const FormFields& f) {
                                                    ctx.store.addPlay("radio", field(f, "streamID"),
                                                                      field(f, "song_name"));
                                                    return FormReply::withStatus("myid_art", "done");
                                                }}});

    r.get("/music_list_parse.php", [&](const httplib::Request&, httplib::Response& res) {
        FeedWriter feed("albums");
        feed.element("artist", c.identity.artistName);
        int id = 1;
        for (const auto& album : c.albums) {
            if (id == 2)
                feed.openGroup("older");
            feed.song({{"artOtherID", c.identity.artistId},
                       {"appNamFan", album.name},
                       {"dateFan", album.dateText},
                       {"mFanID", std::to_string(id)}});
            ++id;
        }
        res.set_header("Cache-Control", "no-store");
        res.set_content(feed.finish(), "text/xml; charset=utf-8");
    });

    r.form("/put_music.php", "requester", {{"put_swf", [&](const FormFields& f) {
                                                const std::string artist = field(f, "artid");
                                                const std::string album = field(f, "albumname");
                                                if (!c.findAlbum(artist, album))
                                                    return FormReply::withStatus("ads_flash", "no");
                                                ctx.store.setChosenAlbum(artist, album);
                                                return FormReply::withStatus("ads_flash", "ready");
                                            }}});

    auto wallReply = [&ctx](const std::string& wall) {
        return FormReply::withStatus("msg", "ready").add("livemsg", ctx.store.wallHtml(wall));
    };
    auto author = [&ctx]() {
        const auto member = ctx.store.commentAuthor();
        return member ? member->username : std::string("Guest");
    };
    r.form("/all_comms.php", "requester",
           {{"count", [wallReply](const FormFields&) { return wallReply("radio"); }},
            {"count8", [wallReply](const FormFields& f) {
                 const std::string stream = field(f, "stream_nm");
                 if (stream.empty())
                     return FormReply::withStatus("msg", "no");
                 return wallReply("stream:" + stream);
             }}});
    r.form("/make_comm.php", "post_code",
           {{"makcom",
             [&ctx, author](const FormFields& f) {
                 const std::string text = field(f, "radiocom");
                 if (text.empty())
                     return FormReply::withStatus("msg", "");
                 ctx.store.addComment("radio", author(), text);
                 return FormReply::withStatus("msg", "ready");
             }},
            {"makcom6", [&ctx, author](const FormFields& f) {
                 const std::string text = field(f, "radiocom");
                 const std::string stream = field(f, "stream_nm");
                 if (text.empty() || stream.empty())
                     return FormReply::withStatus("msg", "");
                 ctx.store.addComment("stream:" + stream, author(), text);
                 return FormReply::withStatus("msg", "ready");
             }}});

    r.form("/alert_notif_reset.php", "parse_var",
           {{"alert_check", [](const FormFields&) { return FormReply::withStatus("thememid", "ready"); }}});

    r.get("/send_app_alert.php", [&](const httplib::Request& req, httplib::Response& res) {
        const std::vector<std::string> parts = splitRaw(req.get_param_value("id"), '*');
        const std::string user = parts.empty() ? std::string() : parts.front();
        const std::string state = parts.size() >= 3 ? parts.back() : std::string();
        // "NONE" is what the app sends for a fan outside the states.
        const std::string where = state == "NONE" || state.empty()
                                      ? std::string("Alerts for fans outside the states are on.")
                                      : "Alerts for <b>" + DemoStore::htmlEscape(state) + "</b> are on.";
        HostRouter::sendHtml(res, "Welcome to the " + c.identity.artistName + " fan network",
                             "<p>Thanks for signing up, <b>" + DemoStore::htmlEscape(user) + "</b>! " +
                                 where + "</p><p>Close this page to log in.</p>");
    });

    r.form("/apple_news_info.php", "requester",
           {{"Halverd", [&](const FormFields&) {
                 return FormReply::withStatus("ads_flash", "ready").add("thestuff", c.newsText);
             }}});

    r.form("/get_id_for_vid_parse.php", "parse_var", {{"get_id", [&](const FormFields&) {
                                                           FormReply reply =
                                                               FormReply::withStatus("ads_flash", "on");
                                                           reply.add("vidname", c.videoName)
                                                               .add("appmemid", c.identity.artistId)
                                                               .addStatus("app_info", "ready")
                                                               .add("appname", c.identity.artistName)
                                                               .add("otherid", c.identity.artistId);
                                                           return reply;
                                                       }}});

    r.form("/vorl_all.php", "sendRequest", {{"parse", [&](const FormFields& f) {
                                                 ctx.store.addDeviceToken(field(f, "memid"), field(f, "red"),
                                                                          field(f, "artistname"),
                                                                          field(f, "art_id"));
                                                 return FormReply::withStatus("msg", "ready");
                                             }}});

    // The form login has no role field: a request without an e-mail field is not a login at all.
    r.form("/login_artist_app.php", [&](const FormFields& f) {
        if (f.find("email") == f.end() || f.find("pass") == f.end())
            return HostRouter::unknownRequest();
        return loginReply(ctx, field(f, "email"), field(f, "pass"));
    });

    r.form("/art_login_back.php", "login", {{"ready_login", [&](const FormFields& f) {
                                                 const auto cred =
                                                     parseCredential(field(f, "passemail_artid"));
                                                 if (!cred)
                                                     return FormReply::withStatus("return_msg", "no_good");
                                                 return loginReply(ctx, cred->email, cred->password);
                                             }}});

    r.get("/forgotpass.php", [&](const httplib::Request&, httplib::Response& res) {
        HostRouter::sendHtml(
            res, "Password reminder",
            "<form method=\"post\" action=\"/forgotpass.php\"><label>E-mail <input name=\"email\" "
            "type=\"email\"></label> <button>Send reminder</button></form>");
    });
    r.post("/forgotpass.php", [&](const httplib::Request&, httplib::Response& res) {
        HostRouter::sendHtml(res, "Password reminder",
                             "<p>If that address belongs to a member, a reminder is on its way.</p>");
    });

    // The sign-up has no role field either; its fixed app_type stands in for one.
    r.form("/mem_subscription.php", [&](const FormFields& f) {
        if (field(f, "app_type") != "Artist")
            return HostRouter::unknownRequest();
        const SignUpResult result =
            ctx.store.signUp(field(f, "email"), field(f, "uname"), field(f, "pass"), field(f, "state_t"),
                             field(f, "age"), field(f, "gender"), field(f, "mem_id"));
        return FormReply::withStatus("return_msg", result == SignUpResult::Created ? "Ready" : "Not Ready");
    });

    r.form("/mem_who_likes.php", "requester", {{"likemode", [&](const FormFields& f) {
                                                    ctx.store.addLike(field(f, "art_id"),
                                                                      field(f, "song_name"), "report");
                                                    return FormReply::withStatus("replyMsg", "ready");
                                                }}});
    r.form("/goto_likepage.php", "requester",
           {{"likecheck", [&](const FormFields& f) {
                 const bool known =
                     field(f, "art_id") == c.identity.artistId && c.findSong(field(f, "song_name"));
                 return FormReply::withStatus("replyMsg", known ? "ready" : "no");
             }}});

    // Push provider for the desktop platform.
    r.post("/push/register", [&](const httplib::Request& req, httplib::Response& res) {
        const FormFields f = validFields(decodeForm(req.body));
        const std::string sender = field(f, "sender");
        if (!isTwelveDigits(sender)) {
            sendPlainForm(
                res, 200,
                {{"status", "error"}, {"error_id", "1"}, {"message", "sender id must be 12 digits"}});
            return;
        }
        const std::string token = ctx.push.registerDevice(sender);
        ctx.store.addPushRegistration(sender, token);
        sendPlainForm(res, 200, {{"status", "ok"}, {"token", token}});
    });

    r.get("/push/events", [&](const httplib::Request& req, httplib::Response& res) {
        const std::string token = req.get_param_value("token");
        if (!ctx.push.knows(token)) {
            sendPlainForm(res, 404, {{"status", "error"}, {"error_id", "2"}, {"message", "unknown token"}});
            return;
        }
        std::shared_ptr<PushHub::StreamSlot> slot = ctx.push.openStream(token);
        if (!slot) {
            sendPlainForm(res, 429,
                          {{"status", "error"}, {"error_id", "3"}, {"message", "too many event streams"}});
            return;
        }
        res.set_header("Cache-Control", "no-cache");
        auto greeted = std::make_shared<bool>(false);
        auto sinceKeepAliveMs = std::make_shared<long>(0);
        // The provider holds the slot: the place frees when the library drops the response.
        res.set_chunked_content_provider("text/event-stream", [&ctx, token, greeted, sinceKeepAliveMs,
                                                               slot](std::size_t, httplib::DataSink& sink) {
            std::string chunk;
            if (!*greeted) {
                *greeted = true;
                chunk = ": connected\n\n";
            } else {
                // Short waits, so that a shutdown or a vanished client ends the stream promptly.
                const auto n = ctx.push.next(token, kStreamPollMs);
                if (ctx.stop.stopped()) {
                    sink.done();
                    return true;
                }
                if (n) {
                    chunk = "event: notification\ndata: " +
                            encodeForm({{"payload", n->payload},
                                        {"badge", n->badge},
                                        {"title", n->title},
                                        {"alert", n->alert}}) +
                            "\n\n";
                    *sinceKeepAliveMs = 0;
                } else {
                    *sinceKeepAliveMs += kStreamPollMs;
                    if (*sinceKeepAliveMs < kKeepAliveMs)
                        return sink.is_writable();
                    *sinceKeepAliveMs = 0;
                    chunk = ": keep-alive\n\n";
                }
            }
            return sink.write(chunk.data(), chunk.size());
        });
    });

    r.post("/push/send", [&](const httplib::Request& req, httplib::Response& res) {
        const FormFields f = validFields(decodeForm(req.body));
        const PushNotification n{field(f, "payload"), field(f, "badge"), field(f, "title"),
                                 field(f, "alert")};
        if (field(f, "all") == "1") {
            const std::size_t count = ctx.push.sendAll(n);
            sendPlainForm(res, 200, {{"status", "ok"}, {"delivered", std::to_string(count)}});
            return;
        }
        if (!ctx.push.send(field(f, "token"), n)) {
            sendPlainForm(res, 200, {{"status", "error"}, {"error_id", "2"}, {"message", "unknown token"}});
            return;
        }
        sendPlainForm(res, 200, {{"status", "ok"}, {"delivered", "1"}});
    });

    // Analytics collector: page views by property id, client id and page name.
    auto collect = [&](const FormFields& f, httplib::Response& res) {
        const std::string tid = field(f, "tid");
        const std::string dp = field(f, "dp");
        if (tid.empty() || dp.empty()) {
            sendPlainForm(res, 400, {{"status", "error"}, {"message", "tid and dp are required"}});
            return;
        }
        ctx.store.addPageView(tid, field(f, "cid"), dp);
        sendPlainForm(res, 200, {{"status", "ok"}});
    };
    r.post("/collect", [collect](const httplib::Request& req, httplib::Response& res) {
        collect(validFields(decodeForm(req.body)), res);
    });
    // For tests and the curious: the play reports received, one form-encoded line each.
    r.get("/plays/list", [&](const httplib::Request&, httplib::Response& res) {
        std::string out;
        for (const PlayRecord& p : ctx.store.plays())
            out += encodeForm({{"kind", p.kind}, {"artist_id", p.artistId}, {"song", p.song}}) + "\n";
        res.set_content(out, "text/plain; charset=utf-8");
    });
    r.get("/collect/list", [&](const httplib::Request&, httplib::Response& res) {
        std::string out;
        for (const PageView& v : ctx.store.pageViews())
            out +=
                encodeForm({{"tid", v.tid}, {"cid", v.cid}, {"dp", v.dp}, {"time", std::to_string(v.at)}}) +
                "\n";
        res.set_content(out, "text/plain; charset=utf-8");
    });
    r.get("/collect", [collect](const httplib::Request& req, httplib::Response& res) {
        FormFields f;
        for (const auto& [key, value] : req.params)
            f[validText(key)] = validText(value);
        collect(f, res);
    });
}

} // namespace demohosts
