/*
 * Steps the radio's cover rotation through on a fake clock, with the test handing over each reply
 * itself. Both tests open the radio without answering its song feed, let the four-second lead-in
 * pass, then take turns between answering the waiting cover request and advancing the clock by the
 * ten seconds a cover stays. That order matters, because time that passes before a reply moves
 * nothing.
 */
#include "RadioFixture.h"

#include <string>
#include <vector>

namespace {

class RadioCoverRotatorTest : public RadioFixture {
protected:
    static inline const std::string kRotator = kHub + "/RadioCoverRotator";
    stage::Clip& rotator() { return *clipAt(kRotator); }
    stage::DisplayObject* cover() { return stage().findByPath(kRotator + "/cover"); }
    bool answerCover(const std::string& name) {
        return fake.http.respondTo("/radio_get.php", "songnam=" + name);
    }
};

TEST_F(RadioCoverRotatorTest, coversAlternateBetweenTwoFramesAfterTheLeadIn) {
    openRadio();
    EXPECT_EQ(rotator().currentLabel(), "lead_in");
    std::vector<std::string> leadIn;
    for (int second = 1; second <= 4; ++second) {
        fake.clock.advance(1000);
        // The field is read after seconds 1 to 3 only, giving 3, 2, 1; the fourth second already
        // leaves the lead-in for coverA.
        if (second < 4) {
            leadIn.push_back(textAt(kRotator + "/text1"));
        }
        if (second == 3) {
            EXPECT_EQ(fake.http.countSentTo("/radio_get.php"), 0u) << "nothing asked during the lead-in";
        }
    }
    EXPECT_EQ(leadIn, (std::vector<std::string>{"3", "2", "1"}));
    EXPECT_EQ(rotator().currentLabel(), "coverA");
    ASSERT_EQ(fake.http.countSentTo("/radio_get.php"), 1u);
    const auto request = fake.http.sentTo("/radio_get.php").front();
    EXPECT_EQ(request.url, "http://network.test/radio_get.php");
    EXPECT_EQ(request.fields, (std::map<std::string, std::string>{{"requester", "stream_covers"}}));

    std::vector<std::string> covers;
    // One name comes twice in a row, so the rotation has to go on even when the next cover is the
    // same picture.
    const std::vector<std::string> names = {"cover_1.jpg", "cover_2.jpg", "cover_2.jpg", "cover_3.jpg"};
    for (const auto& name : names) {
        // The label is taken before the reply, while the frame is still the one that asked; four
        // names give A, B, A, B.
        covers.push_back(rotator().currentLabel());
        ASSERT_TRUE(answerCover(name));
        EXPECT_EQ(textAt(kRotator + "/adtext8"), name);
        ASSERT_NE(cover(), nullptr);
        const stage::DisplayObject* place = rotator().child("cover_place");
        ASSERT_NE(place, nullptr);
        EXPECT_EQ(cover()->x(), place->x()) << "at the place the layout draws for it";
        EXPECT_EQ(cover()->y(), place->y());
        EXPECT_EQ(fake.pictures.requested().back(), "http://radio.test/songs/" + name);
        // Nine of the ten seconds leave 1 on the countdown; the last second then changes the frame
        // and sends the next request.
        fake.clock.advance(9000);
        const char* countdown = rotator().currentLabel() == "coverA" ? "/text2" : "/text3";
        EXPECT_EQ(textAt(kRotator + countdown), "1");
        EXPECT_NE(cover(), nullptr) << "the cover stays ten seconds";
        fake.clock.advance(1000);
    }
    EXPECT_EQ(covers, (std::vector<std::string>{"coverA", "coverB", "coverA", "coverB"}));
    // One request at the end of the lead-in and one after each of the four covers make 5. The
    // fifth is still waiting, and the empty name below answers it.
    EXPECT_EQ(fake.http.countSentTo("/radio_get.php"), 5u);

    // An empty name ends the cycle on that frame.
    const std::string stoppedOn = rotator().currentLabel();
    ASSERT_TRUE(answerCover(""));
    EXPECT_EQ(cover(), nullptr);
    // A minute would be six turns of ten seconds, so an unchanged label and count mean the cycle
    // has ended.
    fake.clock.advance(60'000);
    EXPECT_EQ(rotator().currentLabel(), stoppedOn);
    EXPECT_EQ(fake.http.countSentTo("/radio_get.php"), 5u);
}

TEST_F(RadioCoverRotatorTest, theCountdownWaitsForTheReplyAndTheRotationEndsWithTheRadio) {
    openRadio();
    fake.clock.advance(4000);
    fake.clock.advance(15'000);
    EXPECT_EQ(rotator().currentLabel(), "coverA") << "no countdown before the cover's name arrives";
    ASSERT_TRUE(answerCover("cover_1.jpg"));
    fake.clock.advance(10'000);
    EXPECT_EQ(rotator().currentLabel(), "coverB");
    EXPECT_EQ(fake.http.countSentTo("/radio_get.php"), 2u);

    tap(kHub + "/back_rad");
    // The result is not checked, since the test must hold whether or not a request is still
    // waiting after the radio was left.
    fake.http.respondTo("/radio_get.php", "songnam=cover_2.jpg");
    fake.clock.advance(60'000);
    EXPECT_EQ(fake.http.countSentTo("/radio_get.php"), 2u) << "the menu asks for no covers";

    // Opening the radio again starts with the lead-in.
    tap(kHub + "/radio_btn");
    EXPECT_EQ(rotator().currentLabel(), "lead_in");
    fake.clock.advance(4000);
    // Two requests from the first visit and one at the end of the new lead-in.
    EXPECT_EQ(fake.http.countSentTo("/radio_get.php"), 3u);
}

} // namespace
