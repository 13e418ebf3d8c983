/*
 * Checks both directions of the form format: values are escaped into a request body, and a reply
 * body is decoded into named values. Encoding is tested by round trip and by a second reader, so
 * that encoder and decoder cannot merely agree on the same mistake. Replies are read leniently:
 * malformed pairs still give values, but a body that is no list of pairs gives no reply.
 */
#include "net/FormEncoding.h"
#include "net/ReplyVariables.h"
#include "net/ServiceRequest.h"
#include "platform/fake/FakeHttp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct EncodingCase {
    std::string value;
    std::string encoded;
};

TEST(FormEncodingTest, valuesArePercentEscapedPlusIncluded) {
    // Escaping works on UTF-8 bytes, not on characters, so the single letter ë becomes %C3%AB.
    const std::vector<EncodingCase> cases = {
        {"Paper Moons", "Paper%20Moons"},
        {"Rock & Roll", "Rock%20%26%20Roll"},
        {"a+b=c", "a%2Bb%3Dc"},
        {"pa*ss", "pa%2Ass"},
        {"Zoë Łódź", "Zo%C3%AB%20%C5%81%C3%B3d%C5%BA"},
        {"safe-_.~AZaz09", "safe-_.~AZaz09"},
        {"50%/100%", "50%25%2F100%25"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(net::percentEncode(c.value), c.encoded) << c.value;
        EXPECT_EQ(net::percentDecode(c.encoded, true), c.value) << c.encoded;
    }
}

TEST(FormEncodingTest, requestBodyDecodesToTheSameFieldsByAnIndependentReader) {
    net::ServiceRequest request(net::Host::Network, "/mem_subscription.php");
    request.field("email", "fan+tag@example.com")
        .field("uname", "Nova & Co")
        .field("pass", "p*ss word=1")
        .field("artistname", "Zoë");
    platform::HttpRequest http;
    http.method = platform::HttpRequest::Method::Post;
    http.body = request.body();
    fake::FakeHttp witness;
    // Sending puts the request on the fake's list, where its parsed fields are read below. The
    // callback can stay empty because no answer is given.
    witness.send(http, [](const platform::HttpResult&) {});
    const auto& fields = witness.sent().front().fields;
    EXPECT_EQ(fields.at("email"), "fan+tag@example.com");
    EXPECT_EQ(fields.at("uname"), "Nova & Co");
    EXPECT_EQ(fields.at("pass"), "p*ss word=1");
    EXPECT_EQ(fields.at("artistname"), "Zoë");
    EXPECT_EQ(request.body().find('+'), std::string::npos) << "a raw '+' would arrive as a space";
}

TEST(ReplyVariablesTest, decodesPairsAndReadsMissingKeysAsEmpty) {
    auto reply = net::ReplyVariables::decode(
        "ads_flash=ready&cW=%C2%A9+2026+Company&thesite=http%3A%2F%2Fx.test%2F\n");
    ASSERT_TRUE(reply);
    EXPECT_TRUE(reply->is("ads_flash", "ready"));
    EXPECT_EQ(reply->get("cW"), "\xC2\xA9 2026 Company") << "'+' in a reply is a space";
    EXPECT_EQ(reply->get("thesite"), "http://x.test/") << "a trailing line break is not part of the value";
    EXPECT_EQ(reply->get("absent"), "");
    EXPECT_FALSE(reply->has("absent"));
}

TEST(ReplyVariablesTest, bodiesThatAreNoFormListAreNoReply) {
    for (const char* body : {"", "   \n", "Internal error", "<html>oops</html>"}) {
        EXPECT_FALSE(net::ReplyVariables::decode(body)) << body;
    }
}

TEST(ReplyVariablesTest, oddButFormShapedBodiesNeverCrash) {
    struct Case {
        std::string body;
        std::string key;
        std::string value;
    };
    // A broken escape stays as written, the later of two equal names wins, a pair splits at its
    // first equals sign, and a missing name or value reads as empty. The last value is built with
    // a length of 4, because a plain C string would end at its leading zero byte.
    const std::vector<Case> cases = {
        {"a=%", "a", "%"},      {"a=%4", "a", "%4"},           {"a=%zz1", "a", "%zz1"},
        {"a=1&&b=2", "b", "2"}, {"=orphan&b=2", "", "orphan"}, {"flag&b=2", "flag", ""},
        {"a=1&a=2", "a", "2"},  {"a==b", "a", "=b"},           {"k=%00end", "k", std::string("\0end", 4)},
    };
    for (const auto& c : cases) {
        auto reply = net::ReplyVariables::decode(c.body);
        ASSERT_TRUE(reply) << c.body;
        EXPECT_EQ(reply->get(c.key), c.value) << c.body;
    }
}

} // namespace
