/*
 * Sets up the state, age and gender lists and the drawers that hold them. Each list clip wires its
 * buttons on frame 1; a press stores the choice under a shared key, and the matching drawer is
 * configured with that same key, so the two names must agree. The control requirements are built
 * from the same choice tables as the buttons.
 */
#include "account/Pickers.h"

namespace account {

using stage::ControlKind;

namespace {

// One button per choice plus the display text, all on frame 1, where the lists wire their buttons.
std::vector<stage::ControlRequirement> buttonsOf(const PickerList::Choices& choices, const char* display) {
    std::vector<stage::ControlRequirement> needs;
    for (const auto& choice : choices) {
        needs.push_back({choice.first, ControlKind::Button, {1, 1}});
    }
    needs.push_back({display, ControlKind::Text, {1, 1}});
    return needs;
}

// Button name first, written text second: pressing b_28 puts "28-40" into age_txt and GlobalAge.
// The text is stored as it stands, not as numbers.
const PickerList::Choices kAgeChoices = {{"b_13", "13-27"}, {"b_28", "28-40"}, {"b_41", "41-59"}, {"b_60", "60+"}};
const PickerList::Choices kGenderChoices = {{"mal", "Male"}, {"fem", "Female"}};

// The open button is needed on frame 1 only; the close button and the list clip exist on frame 9
// only.
std::vector<stage::ControlRequirement> drawerNeeds(const char* openButton, const char* content) {
    return {{openButton, ControlKind::Button, {1, 1}},
            {"lcos", ControlKind::Button, {9, 9}},
            {content, ControlKind::Clip, {9, 9}}};
}

} // namespace

// Builds a new table of 51 entries on each call, once for the wiring and once for the
// requirements.
PickerList::Choices StatePicker::stateChoices() {
    static const char* const kStates[] = {"AL", "AK", "AZ", "AR", "CA", "CO", "CT", "DE", "FL", "GA",
                                          "HI", "ID", "IL", "IN", "IA", "KS", "KY", "LA", "ME", "MD",
                                          "MA", "MI", "MN", "MS", "MO", "MT", "NE", "NV", "NH", "NJ",
                                          "NM", "NY", "NC", "ND", "OH", "OK", "OR", "PA", "RI", "SC",
                                          "SD", "TN", "TX", "UT", "VT", "VA", "WA", "WV", "WI", "WY"};
    PickerList::Choices choices;
    for (const char* state : kStates) {
        // A state's button bears its code as its name, so "TX" both finds the button and is the
        // value written.
        choices.emplace_back(state, state);
    }
    choices.emplace_back("OUT", "NONE");
    return choices;
}

StatePicker::StatePicker() : m_list(*this, "STATE_txt", "GlobalUserstate", stateChoices()) {
    onFrame(1, [this] { m_list.wireButtons(); });
}

std::vector<stage::ControlRequirement> StatePicker::requiredControls() {
    return buttonsOf(stateChoices(), "STATE_txt");
}

AgePicker::AgePicker() : m_list(*this, "age_txt", "GlobalAge", kAgeChoices) {
    onFrame(1, [this] { m_list.wireButtons(); });
}

std::vector<stage::ControlRequirement> AgePicker::requiredControls() { return buttonsOf(kAgeChoices, "age_txt"); }

GenderPicker::GenderPicker() : m_list(*this, "gen_txt", "Global_GEN", kGenderChoices) {
    onFrame(1, [this] { m_list.wireButtons(); });
}

std::vector<stage::ControlRequirement> GenderPicker::requiredControls() {
    return buttonsOf(kGenderChoices, "gen_txt");
}

// The state goes over under a second key, GlobalUserstate2, after passing through the drawer's own
// text sent2.
StateDrawer::StateDrawer()
    : m_drawer(*this, {"stbtn", "GlobalUserstate", "GlobalUserstate2", "sent2", 6, false}) {
    m_drawer.wire([this](int frame, std::function<void()> setUp) { onFrame(frame, std::move(setUp)); });
}

std::vector<stage::ControlRequirement> StateDrawer::requiredControls() {
    auto needs = drawerNeeds("stbtn", "content_mc2");
    // The own text is needed only on frame 10, where the choice is handed back.
    needs.push_back({"sent2", ControlKind::Text, {10, 10}});
    return needs;
}

// With no own text and no second key, the choice stays under GlobalAge, where the list wrote it.
AgeDrawer::AgeDrawer() : m_drawer(*this, {"age_btn", "GlobalAge", nullptr, nullptr, 7, true}) {
    m_drawer.wire([this](int frame, std::function<void()> setUp) { onFrame(frame, std::move(setUp)); });
}

std::vector<stage::ControlRequirement> AgeDrawer::requiredControls() { return drawerNeeds("age_btn", "content_mc"); }

// Works like the age drawer, with Global_GEN as the key that carries the choice.
GenderDrawer::GenderDrawer() : m_drawer(*this, {"gen_btn", "Global_GEN", nullptr, nullptr, 8, true}) {
    m_drawer.wire([this](int frame, std::function<void()> setUp) { onFrame(frame, std::move(setUp)); });
}

std::vector<stage::ControlRequirement> GenderDrawer::requiredControls() {
    return drawerNeeds("gen_btn", "content_mc");
}

} // namespace account
