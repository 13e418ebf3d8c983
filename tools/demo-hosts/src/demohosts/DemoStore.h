#pragma once

#include "demohosts/Database.h"
#include "demohosts/HashGate.h"
#include "demohosts/SampleContent.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace demohosts {

struct Member {
    std::int64_t id = 0;
    std::string email;
    std::string username;
    std::string state;
};

struct ScheduledStream {
    std::int64_t id = 0;
    std::string name;
    std::int64_t startsAt = 0; // seconds since the epoch
    std::string flyer;
    std::string info;
};

struct PlayRecord {
    std::string kind; // "radio" or "album"
    std::string artistId;
    std::string song;
};

struct PageView {
    std::string tid;
    std::string cid;
    std::string dp;
    std::int64_t at = 0;
};

enum class SignUpResult { Created, Refused };

// Everything the demo hosts remember between requests and runs: accounts (passwords only as
// libsodium password hashes), comment walls, likes, plays, views, reports, push tokens and page views.
class DemoStore {
public:
    static constexpr std::size_t kCommentMaxBytes = 1000;
    static constexpr std::size_t kWallSize = 30;
    // Password hashes (sign-up and login) running at once: 4 x 64 MiB at most.
    static constexpr std::size_t kConcurrentHashes = 4;

    explicit DemoStore(const std::filesystem::path& file);

    // Creates the schema and, on a new database, the demo fan account and the stream schedule.
    void prepare(const SampleContent& content);

    SignUpResult signUp(const std::string& email, const std::string& username, const std::string& password,
                        const std::string& state, const std::string& age, const std::string& gender,
                        const std::string& artistId);
    // The member whose e-mail and password match; nothing otherwise.
    std::optional<Member> login(const std::string& email, const std::string& password);
    std::optional<Member> member(std::int64_t id);
    // The most password hashes that ran at once since the store opened.
    std::size_t peakConcurrentHashes() const { return m_hashes.peak(); }

    // The member the hosts take as "the subscriber" for requests that name nobody: the last one logged in,
    // until a logout (nullopt) forgets them.
    void setCurrentMember(std::optional<std::int64_t> id);
    std::optional<Member> currentMember();
    // Who signs a comment (the comment requests name nobody): the last member who logged in, a logout
    // notwithstanding. The app logs out on its photos page while the fan stays in it, and it offers the walls
    // only after a login, so the last login is the writer.
    std::optional<Member> commentAuthor();

    void setChosenAlbum(const std::string& artistId, const std::string& albumName);
    std::pair<std::string, std::string> chosenAlbum(const SampleContent& content);

    void addComment(const std::string& wall, const std::string& author, const std::string& text);
    // The wall as an HTML fragment, newest first; every stored text is HTML-escaped here.
    std::string wallHtml(const std::string& wall);

    void addLike(const std::string& artistId, const std::string& song, const std::string& source);
    std::int64_t likeCount(const std::string& artistId, const std::string& song);
    void addPlay(const std::string& kind, const std::string& artistId, const std::string& song);
    std::int64_t playCount(const std::string& kind, const std::string& song);
    // Every play report received, oldest first.
    std::vector<PlayRecord> plays();
    std::int64_t addStreamView(const std::string& artistId, const std::string& stream);
    void addPosition(const std::string& source, const std::string& lat, const std::string& lon);
    std::int64_t positionCount();
    void addAdEvent(const std::string& kind, const std::string& adName, const std::string& artistName,
                    const std::string& appType, const std::string& page, const std::string& memberEmail);
    std::int64_t adEventCount(const std::string& kind, const std::string& adName);
    void addDeviceToken(const std::string& memberId, const std::string& token, const std::string& artistName,
                        const std::string& artistId);
    std::int64_t deviceTokenCount(const std::string& token);
    void addPushRegistration(const std::string& sender, const std::string& token);
    std::vector<std::string> pushTokens();
    void addPageView(const std::string& tid, const std::string& cid, const std::string& dp);
    std::vector<PageView> pageViews();

    // The next stream of the weekly schedule; withFlyer set: the next one with (or without) a flyer.
    std::optional<ScheduledStream> nextStream(std::int64_t nowSec,
                                              std::optional<bool> withFlyer = std::nullopt);

    static std::string htmlEscape(const std::string& text);

private:
    std::string setting(const std::string& key);
    void setSetting(const std::string& key, const std::string& value);
    std::optional<Member> memberInSetting(const std::string& key);

    Database m_db;
    HashGate m_hashes{kConcurrentHashes};
};

} // namespace demohosts
