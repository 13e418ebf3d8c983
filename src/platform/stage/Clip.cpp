/*
 * Runs a timeline of numbered frames and keeps a list of child objects in step with it. Moves
 * asked for by the logic and frames played into go through enterFrame(), which ends the old
 * showing, matches the children to the layout, runs the set-ups and starts new child clips. Where
 * playing would only count frames, the stage's frame clock can sleep: quietFramesAhead() says how
 * far, and passQuietFrames() makes up the count. Code that reads or changes the timeline therefore
 * calls catchUp() first, and timelineChanged() after a change that affects coming frames. Two
 * serials let holders of older results notice that the showing or the child list has changed.
 */
#include "platform/stage/Clip.h"

#include "platform/stage/RowList.h"
#include "platform/stage/Stage.h"
#include "platform/stage/VideoSurface.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <utility>

namespace stage {

namespace {

// One count for every clip, so that no two clips ever show the same serial: a serial alone tells which
// clip's children it describes. The stage lives on one thread.
std::uint64_t nextChildrenSerial() {
    static std::uint64_t last = 0;
    return ++last;
}

} // namespace

Clip::Clip() : DisplayObject(ControlKind::Clip), m_childrenSerial(nextChildrenSerial()) {}

Clip::Clip(ControlKind kind) : DisplayObject(kind), m_childrenSerial(nextChildrenSerial()) {}

void Clip::childrenChanged() {
    // Takes a fresh number from the shared count instead of adding one to its own: with clips at 7
    // and 8, a plain increment of the first would give it the second's serial.
    m_childrenSerial = nextChildrenSerial();
}

VideoSurface* Clip::video(std::string_view name) {
    // Defined here and not in the header, where VideoSurface is only declared: the dynamic_cast
    // inside find() needs the complete type.
    return find<VideoSurface>(name);
}

Clip::~Clip() {
    // Children kept alive elsewhere (by a callback under way) must not point back at a clip that is gone.
    for (auto& child : m_children) {
        child->markOffStage();
        child->m_parent = nullptr;
    }
}

int Clip::currentFrame() const {
    // m_frame lags behind while the frame clock sleeps, so even a plain read has to settle the
    // slept frames first.
    catchUp();
    return m_frame;
}

std::uint64_t Clip::showingSerial() const {
    catchUp();
    return m_showingSerial;
}

int Clip::totalFrames() const {
    // A clip without a layout counts as having one frame, so frame 1 is its only valid target and
    // the modulo in the playing code never divides by zero for it.
    return m_layout ? m_layout->frameCount : 1;
}

std::string Clip::currentLabel() const {
    catchUp();
    return m_layout ? m_layout->labelOfFrame(m_frame) : std::string();
}

void Clip::bindLayout(const std::string& className, const ClipLayout* layout) {
    m_className = className;
    // Held by plain pointer, and the child entries and resting shapes point at lines inside it, so
    // the layout must outlive the clip.
    m_layout = layout;
    if (name().empty()) {
        setName(className);
    }
}

void Clip::start() {
    if (m_started) {
        return;
    }
    m_started = true;
    if (m_frame != 0) {
        return; // moved before its start: it stays where it was sent
    }
    const bool autoplay = m_layout && m_layout->autoplay;
    // Playing is switched on before frame 1 is entered, so that a stop() in that frame's set-up
    // has the last word.
    if (autoplay) {
        setPlaying(true);
    }
    enterFrame(1);
}

void Clip::stop() {
    setPlaying(false);
}

void Clip::play() {
    setPlaying(true);
}

// Frames count from 1, so 0 is refused like any number past the end. Callers check before they
// touch the playing state: a refused move leaves a playing clip playing.
bool Clip::checkFrame(int frame, const char* move) {
    if (frame >= 1 && frame <= totalFrames()) {
        return true;
    }
    std::ostringstream out;
    out << className() << " (" << path() << "): " << move << " to frame " << frame
        << ", which the clip lacks (" << totalFrames() << " frames); staying on frame " << m_frame;
    log(out.str());
    return false;
}

bool Clip::resolve(std::string_view label, int& frame, const char* move) {
    if (m_layout) {
        if (auto found = m_layout->frameOfLabel(std::string(label))) {
            frame = *found;
            return true;
        }
    }
    std::ostringstream out;
    out << className() << " (" << path() << "): " << move << " to label \"" << label
        << "\", which the clip lacks; staying on frame " << m_frame;
    log(out.str());
    return false;
}

void Clip::gotoAndStop(int frame) {
    catchUp();
    if (!checkFrame(frame, "gotoAndStop")) {
        return;
    }
    setPlaying(false);
    m_started = true;
    // A move to the frame already showing only stops the playing. The showing goes on: no leave
    // hook or set-up runs, and children added for the showing stay.
    if (frame != m_frame) {
        enterFrame(frame);
    }
}

void Clip::gotoAndStop(std::string_view label) {
    int frame = 0;
    if (resolve(label, frame, "gotoAndStop")) {
        gotoAndStop(frame);
    }
}

void Clip::gotoAndPlay(int frame) {
    catchUp();
    if (!checkFrame(frame, "gotoAndPlay")) {
        return;
    }
    m_started = true;
    setPlaying(true); // before the set-up, so that a stop() in it holds
    if (frame != m_frame) {
        enterFrame(frame);
    }
}

void Clip::gotoAndPlay(std::string_view label) {
    int frame = 0;
    if (resolve(label, frame, "gotoAndPlay")) {
        gotoAndPlay(frame);
    }
}

void Clip::nextFrame() {
    // Stops the clip even when it is on its last frame and has nowhere to go. The call also
    // catches up with the frame clock, which makes the reads of m_frame below correct.
    setPlaying(false);
    if (m_frame < totalFrames()) {
        enterFrame(m_frame + 1);
    }
}

void Clip::prevFrame() {
    setPlaying(false);
    if (m_frame > 1) {
        enterFrame(m_frame - 1);
    }
}

void Clip::parentGotoAndStop(std::string_view label) {
    if (Clip* p = parent()) {
        p->gotoAndStop(label);
    } else {
        log(className() + ": no parent clip to move to \"" + std::string(label) + "\"");
    }
}

void Clip::returnToParent() {
    Clip* p = parent();
    const PlacedControl* placement = p ? p->placementOf(this) : nullptr;
    // The label comes out empty without a parent, for a child the logic added (it has no layout
    // line), and for a line that gives no label. These cases share the log line below, and past
    // that check p cannot be null.
    const std::string label = placement ? placement->property("return-to") : std::string();
    if (label.empty()) {
        log(className() + ": no return-to in the layout line that placed it; it stays");
        return;
    }
    p->gotoAndStop(label);
}

void Clip::parentGotoAndPlay(std::string_view label) {
    if (Clip* p = parent()) {
        p->gotoAndPlay(label);
    } else {
        log(className() + ": no parent clip to play from \"" + std::string(label) + "\"");
    }
}

void Clip::setPlaying(bool playing) {
    catchUp(); // the frames slept through belong to the clip as it played until now
    if (playing && totalFrames() <= 1) {
        playing = false; // a one-frame clip has nothing to play through
    }
    m_playing = playing;
    // Off the stage only the flag is kept; attachedToStage() reports a playing clip to the stage
    // later.
    if (stage() && isOnStage()) {
        stage()->clipPlaying(this, playing);
    }
}

void Clip::advanceWhilePlaying() {
    if (!m_playing || !isOnStage()) {
        return;
    }
    // Wraps from the last frame to the first: of 10 frames, 3 gives 3 % 10 + 1 = 4 and 10 gives 10
    // % 10 + 1 = 1.
    enterFrame(m_frame % totalFrames() + 1);
}

int Clip::quietFramesAhead() const {
    if (!m_playing || !isOnStage()) {
        return kQuietForever;
    }
    if (!childrenStayAsTheyAre()) {
        return 0;
    }
    const int total = totalFrames();
    // Tries the coming frames in playing order and stops at the first that does more than count.
    // On frame 3 of 10 with a set-up on frame 7, frames 4, 5 and 6 pass; ahead = 4 gives (2 + 4) %
    // 10 + 1 = 7, so the answer is 3. The last try is the current frame itself, reached again
    // after a whole loop; if that is quiet too, no later loop can differ.
    for (int ahead = 1; ahead <= total; ++ahead) {
        if (!entersQuietly((m_frame - 1 + ahead) % total + 1)) {
            return ahead - 1;
        }
    }
    return kQuietForever;
}

// The next frame keeps every child as it is: nothing is pending for the showing's end, no child lives only
// for this showing, the layout's children are all there, and every child clip has started.
bool Clip::childrenStayAsTheyAre() const {
    if (!m_leaveHooks.empty()) {
        return false;
    }
    std::size_t placed = 0;
    for (const auto& child : m_children) {
        const auto entry = m_childEntries.find(child.get());
        if (entry == m_childEntries.end() || entry->second.lifetime == ChildLifetime::Showing) {
            return false;
        }
        if (entry->second.placement) {
            ++placed;
        }
        if (child->kind() == ControlKind::Clip && !static_cast<const Clip*>(child.get())->m_started) {
            return false;
        }
    }
    if (!m_layout) {
        return true;
    }
    // The counts differ when a control of this frame could not be made, since makeLayoutChild()
    // then gave nothing. The clip is not quiet in that case, so each frame played into tries again
    // to create it.
    const auto onThisFrame =
        std::count_if(m_layout->controls.begin(), m_layout->controls.end(),
                      [this](const PlacedControl& c) { return c.frames.contains(m_frame); });
    return placed == static_cast<std::size_t>(onThisFrame);
}

// Playing into frame from the one before it (the last, for frame 1) runs no set-up and brings or takes
// away no child of the layout.
bool Clip::entersQuietly(int frame) const {
    if (auto it = m_frameSetUps.find(frame); it != m_frameSetUps.end() && !it->second.empty()) {
        return false;
    }
    if (!m_layout) {
        return true;
    }
    for (const auto& [label, labelled] : m_layout->labels) {
        if (labelled != frame) {
            continue;
        }
        if (auto it = m_labelSetUps.find(label); it != m_labelSetUps.end() && !it->second.empty()) {
            return false;
        }
    }
    // Both edges of a control's range count. In a clip of 8 frames, a control on frames 3 to 5
    // makes frame 3 (it comes) and frame 6 (it goes) not quiet, while 4 and 5 are. Frame 1 is
    // compared with frame 8, as playing wraps round.
    const int before = frame == 1 ? totalFrames() : frame - 1;
    return std::none_of(m_layout->controls.begin(), m_layout->controls.end(), [&](const PlacedControl& c) {
        return c.frames.contains(frame) != c.frames.contains(before);
    });
}

void Clip::passQuietFrames(std::int64_t frames) {
    if (frames <= 0 || !m_playing || !isOnStage()) {
        return;
    }
    // Gives the result of single steps without taking them: from frame 9 of 10, 25 frames lead to
    // (8 + 25) % 10 + 1 = 4. The serial grows by the full 25, since each passed frame counts as a
    // showing of its own.
    m_frame = static_cast<int>((m_frame - 1 + frames) % totalFrames()) + 1;
    m_showingSerial += static_cast<std::uint64_t>(frames);
}

void Clip::catchUp() const {
    if (stage()) {
        stage()->m_frames.catchUp();
    }
}

void Clip::timelineChanged() {
    // A clip that is not playing has no coming frames to report. During enterFrame() the children
    // and hooks may change many times, so those calls are held back and one report follows at the
    // end.
    if (m_playing && !m_enteringFrame && isOnStage() && stage()) {
        stage()->m_frames.timelineChanged();
    }
}

// The order matters: leave hooks run while m_frame still names the old frame, and the children are
// in place before the set-ups look them up. Hooks and set-ups may drop the last outside reference
// to the clip, hence keepAlive. They may also move the clip, which enters this method again;
// restoring the earlier flag keeps the inner call from ending the outer one's hold on
// timelineChanged().
void Clip::enterFrame(int frame) {
    auto keepAlive = shared_from_this();
    const bool nested = m_enteringFrame;
    m_enteringFrame = true;
    runLeaveHooks();
    m_started = true;
    m_frame = frame;
    ++m_showingSerial;
    syncChildrenWithLayout();
    runSetUps(frame);
    startNewChildren();
    m_enteringFrame = nested;
    timelineChanged();
    // Nothing of a clip's own is drawn by frame: children that come and go, and whatever the set-ups change,
    // mark their own areas. A loop whose frames all show the same things draws nothing again.
}

void Clip::runSetUps(int frame) {
    const std::uint64_t serial = m_showingSerial;
    // Works on a copy, as a set-up may register further ones for the same frame, which would upset
    // a loop over the stored list; those run from the next showing on. Set-ups by number come
    // first, then those by label. If the first of two calls gotoAndStop() to another frame, the
    // serial moves on and the second is skipped.
    std::vector<std::function<void()>> setUps;
    if (auto it = m_frameSetUps.find(frame); it != m_frameSetUps.end()) {
        setUps = it->second;
    }
    if (m_layout) {
        for (const auto& [label, labelled] : m_layout->labels) {
            if (labelled != frame) {
                continue;
            }
            if (auto it = m_labelSetUps.find(label); it != m_labelSetUps.end()) {
                setUps.insert(setUps.end(), it->second.begin(), it->second.end());
            }
        }
    }
    for (auto& setUp : setUps) {
        // A set-up that moved the clip on has handed over to the frame it moved to.
        if (m_showingSerial != serial || !isOnStage()) {
            return;
        }
        setUp();
    }
}

void Clip::startNewChildren() {
    // Looks first, so that a frame without new clips does not pay for copying the child list.
    const bool anyToStart = std::any_of(m_children.begin(), m_children.end(), [](const auto& child) {
        return child->kind() == ControlKind::Clip && !static_cast<const Clip*>(child.get())->m_started;
    });
    if (!anyToStart) {
        return;
    }
    // Starting a child runs its set-ups, which may add or remove children here, so the loop walks
    // a copy. The check below passes over a child that has been removed or given another parent
    // meanwhile.
    auto snapshot = m_children;
    for (auto& child : snapshot) {
        if (child->kind() == ControlKind::Clip && child->isOnStage() && child->parent() == this) {
            static_cast<Clip*>(child.get())->start();
        }
    }
}

// Removes first, then creates, then links. A child placed on frames 3 to 5 stays the same object
// from 4 to 5 and is removed on entering 6; a child the logic added has no range and goes by its
// lifetime. The leaving ones are gathered beforehand because removeChild() erases from the list
// being walked.
void Clip::syncChildrenWithLayout() {
    std::vector<std::shared_ptr<DisplayObject>> leaving;
    for (auto& child : m_children) {
        const ChildEntry& entry = m_childEntries[child.get()];
        const bool keep = entry.placement ? entry.placement->frames.contains(m_frame)
                                          : entry.lifetime == ChildLifetime::Clip;
        if (!keep) {
            leaving.push_back(child);
        }
    }
    for (auto& child : leaving) {
        // Read before the removal, which erases the entry that holds it.
        const PlacedControl* placement = placementOf(child.get());
        removeChild(child.get());
        if (placement && placement->kind == ControlKind::Shape && placement->name.empty() &&
            !placement->hasFlag("mask")) {
            m_restingShapes[placement] = child;
        }
    }
    if (!m_layout) {
        return;
    }
    // Sorted, for a lookup per layout line: a frame change of a small clip should not build a hash set.
    std::vector<const PlacedControl*> present;
    present.reserve(m_childEntries.size());
    for (const auto& entry : m_childEntries) {
        if (entry.second.placement) {
            present.push_back(entry.second.placement);
        }
    }
    std::sort(present.begin(), present.end());
    std::vector<std::pair<const PlacedControl*, std::shared_ptr<DisplayObject>>> created;
    for (const auto& placed : m_layout->controls) {
        if (!placed.frames.contains(m_frame) || std::binary_search(present.begin(), present.end(), &placed)) {
            continue;
        }
        auto object = makeLayoutChild(placed);
        if (!object) {
            continue;
        }
        // Layout children keep layout order; children the logic added stay above them.
        auto position = std::find_if(m_children.begin(), m_children.end(), [&](const auto& existing) {
            // Lines of one layout are compared by address, so a higher address must mean a later
            // line. With lines A, B and C, and children A, C and an added X, a new B goes before
            // C, giving A, B, C, X.
            const ChildEntry& entry = m_childEntries[existing.get()];
            return !entry.placement || entry.placement > &placed;
        });
        // Entry and list are filled in before attach(), so that whatever attaching runs finds the
        // child and its layout line already recorded.
        m_childEntries[object.get()] = ChildEntry{&placed, ChildLifetime::Clip};
        m_children.insert(position, object);
        childrenChanged();
        object->attach(this, stage());
        created.emplace_back(&placed, object);
        if (auto* clip = dynamic_cast<Clip*>(object.get())) {
            clip->placedOnStage(*this);
        }
    }
    // Masks and scroll-bar targets name siblings, which now all exist.
    for (auto& [placed, object] : created) {
        if (auto maskName = placed->property("mask"); !maskName.empty()) {
            if (DisplayObject* mask = child(maskName)) {
                object->setMask(mask->shared_from_this());
            } else {
                log(className() + " frame " + std::to_string(m_frame) + ": mask '" + maskName + "' of '" +
                    placed->name + "' is not on the frame");
            }
        }
        if (auto targetName = placed->property("target"); !targetName.empty()) {
            auto* bar = dynamic_cast<ScrollBar*>(object.get());
            DisplayObject* target = child(targetName);
            // Reports both a target missing from the frame and one the bar refuses. On a control
            // that is not a scroll bar the property is passed over.
            if (bar && !(target && bar->setTarget(*target))) {
                log(className() + " frame " + std::to_string(m_frame) + ": scroll bar '" + placed->name +
                    "' targets '" + targetName + "', which is not a list or scroll view on the frame");
            }
        }
    }
}

std::shared_ptr<DisplayObject> Clip::makeLayoutChild(const PlacedControl& placed) {
    if (auto resting = m_restingShapes.find(&placed); resting != m_restingShapes.end() && resting->second) {
        // Empties the slot but keeps its key, so a shape is never both resting and placed; an
        // empty slot falls through to making a new object.
        return std::exchange(resting->second, nullptr);
    }
    auto object = createControl(placed, *this);
    if (auto* clip = dynamic_cast<Clip*>(object.get())) {
        clip->configure(placed);
    }
    return object;
}

DisplayObject* Clip::child(std::string_view name) const {
    // With duplicate names the first in child order wins.
    for (const auto& c : m_children) {
        if (c->name() == name) {
            return c.get();
        }
    }
    return nullptr;
}

const PlacedControl* Clip::placementOf(const DisplayObject* child) const {
    auto it = m_childEntries.find(child);
    return it == m_childEntries.end() ? nullptr : it->second.placement;
}

// A control of another kind is logged but still returned: the cast in find() decides whether the
// caller gets it. A name that the layout places only on other frames gives nullptr without a log
// line, since asking for it at the wrong moment is no disagreement between layout and class.
DisplayObject* Clip::lookup(std::string_view name, ControlKind kind) {
    DisplayObject* found = child(name);
    if (found) {
        if (found->kind() != kind) {
            log("clip " + className() + " frame " + std::to_string(m_frame) + ": control '" +
                std::string(name) + "' is a " + controlKindName(found->kind()) + ", not a " +
                controlKindName(kind));
        }
        return found;
    }
    if (!m_layout || m_layout->placementsNamed(std::string(name)).empty()) {
        log("clip " + className() + " frame " + std::to_string(m_frame) + ": the layout has no control '" +
            std::string(name) + "'");
    }
    return nullptr;
}

void Clip::setText(std::string_view name, const std::string& value) {
    // Tried through child(), which does not log, so that a value field is not reported as the
    // wrong kind of text.
    if (auto* v = dynamic_cast<ValueField*>(child(name))) {
        v->setText(value);
    } else if (TextField* t = text(name)) {
        t->setText(value);
    }
}

std::string Clip::textOf(std::string_view name) {
    DisplayObject* found = child(name);
    if (auto* t = dynamic_cast<TextField*>(found)) {
        return t->text();
    }
    if (auto* i = dynamic_cast<InputField*>(found)) {
        return i->text();
    }
    if (auto* v = dynamic_cast<ValueField*>(found)) {
        return v->text();
    }
    lookup(name, ControlKind::Text); // reports a name the layout lacks
    return {};
}

void Clip::onClick(std::string_view name, std::function<void()> handler) {
    DisplayObject* found = child(name);
    if (!found) {
        // Called only for its log line. The handler is dropped, and is not kept for a control that
        // appears later.
        lookup(name, ControlKind::Button);
        return;
    }
    found->setOnClick(std::move(handler));
}

void Clip::addChild(std::shared_ptr<DisplayObject> child, ChildLifetime lifetime) {
    // A child that still has a parent is left where it is; it must be removed there before it can
    // be added here.
    if (!child || child->parent()) {
        return;
    }
    catchUp();
    m_childEntries[child.get()] = ChildEntry{nullptr, lifetime};
    m_children.push_back(child);
    childrenChanged();
    child->attach(this, stage());
    // On stage the clip starts at once, even inside a set-up, and startNewChildren() then finds it
    // started. Off stage it waits for the next frame this clip enters.
    if (child->kind() == ControlKind::Clip && isOnStage()) {
        static_cast<Clip*>(child.get())->start();
    }
    timelineChanged();
}

void Clip::removeChild(const DisplayObject* child) {
    auto it =
        std::find_if(m_children.begin(), m_children.end(), [&](const auto& c) { return c.get() == child; });
    if (it == m_children.end()) {
        return;
    }
    catchUp();
    std::shared_ptr<DisplayObject> leaving = *it; // lives until the bookkeeping is done
    m_children.erase(it);
    childrenChanged();
    m_childEntries.erase(leaving.get());
    // Detaching comes after the list and entry are updated, so code it runs no longer finds the
    // child here.
    leaving->detach();
    timelineChanged();
}

void Clip::bringToFront(const DisplayObject* child) {
    auto it =
        std::find_if(m_children.begin(), m_children.end(), [&](const auto& c) { return c.get() == child; });
    if (it == m_children.end()) {
        return;
    }
    // Holds the object across the erase, which may drop the last other reference. The child's
    // entry is untouched, so its layout line and lifetime still apply.
    auto object = *it;
    m_children.erase(it);
    m_children.push_back(object);
    childrenChanged();
    changed();
}

Clip* Clip::mount(const std::shared_ptr<const AppBody>& body, double x, double y, ChildLifetime lifetime) {
    if (!stage()) {
        return nullptr;
    }
    std::shared_ptr<Clip> root = stage()->createBodyRoot(body);
    if (!root) {
        return nullptr;
    }
    // Positioned before it is added, because addChild() may start it and run its first set-ups at
    // once. The pointer returned does not own the root.
    root->setPosition(x, y);
    addChild(root, lifetime);
    return root.get();
}

const LayoutLibrary& Clip::layouts() const {
    if (!stage()) {
        std::abort(); // clips are made by a stage; one without is a programming error
    }
    return stage()->layoutsOf(m_body);
}

std::shared_ptr<PictureHolder> Clip::placePicture(const std::string& name, double x, double y, double width,
                                                  double height, const std::string& url) {
    auto holder = std::make_shared<PictureHolder>();
    holder->setName(name);
    holder->setPosition(x, y);
    holder->setSize(width, height);
    // Added before loading, so that load() works on a holder that already has its parent.
    addChild(holder, ChildLifetime::Showing);
    holder->load(url);
    return holder;
}

Rect Clip::localBounds() const {
    if (m_boundsCached) {
        return m_cachedBounds;
    }
    m_cachedBounds = measureChildren();
    m_boundsCached = true;
    return m_cachedBounds;
}

Rect Clip::measureChildren() const {
    bool any = false;
    double left = 0, top = 0, right = 0, bottom = 0;
    for (const auto& c : m_children) {
        if (!c->visible() || c->isMask()) {
            continue;
        }
        Rect b = c->localBounds();
        if (b.isEmpty()) {
            continue;
        }
        const double l = c->x() + b.x, t = c->y() + b.y;
        const double r = l + b.width, btm = t + b.height;
        // The first child that counts sets the box, since starting from zero would always take in
        // the origin. Children at x 100 (width 50) and x 200 (width 20) give left 100 and width
        // 120, not 220. With none that count the result is an empty box at 0, 0.
        if (!any) {
            left = l, top = t, right = r, bottom = btm;
            any = true;
        } else {
            left = std::min(left, l), top = std::min(top, t);
            right = std::max(right, r), bottom = std::max(bottom, btm);
        }
    }
    return {left, top, right - left, bottom - top};
}

platform::Platform& Clip::platform() const {
    if (!stage()) {
        std::abort(); // clips are made by a stage; one without is a programming error
    }
    return stage()->platform();
}

void* Clip::findProvided(std::type_index type) const {
    // The walk ends at the root of this clip's body: a body never sees what the clips holding it provide.
    for (const Clip* c = this; c && c->m_body == m_body; c = c->parent()) {
        // The nearest clip wins, so a clip can replace a service for its own subtree. The untyped
        // pointer is sound because provide() files each service under the very type that
        // provided() casts back to.
        if (auto it = c->m_provided.find(type); it != c->m_provided.end()) {
            return it->second.get();
        }
    }
    return stage() ? stage()->findProvided(type) : nullptr;
}

void Clip::log(std::string_view line) const {
    if (stage()) {
        stage()->log("stage", line);
    }
}

void Clip::onFrame(int frame, std::function<void()> setUp) {
    // Settles the slept frames first, as they passed without this set-up, then lets the clock plan
    // anew. On frame 4 of 20, a set-up on frame 7 cuts the quiet stretch to 2 frames. One
    // registered for the frame now showing waits until that frame is entered again.
    catchUp();
    m_frameSetUps[frame].push_back(std::move(setUp));
    timelineChanged();
}

void Clip::onFrame(std::string label, std::function<void()> setUp) {
    catchUp();
    m_labelSetUps[std::move(label)].push_back(std::move(setUp));
    timelineChanged();
}

void Clip::onLeave(std::function<void()> f) {
    catchUp();
    // A pending hook makes childrenStayAsTheyAre() false, so the next frame played into is really
    // entered and the hook is not slept past.
    m_leaveHooks.push_back(std::move(f));
    timelineChanged();
}

void Clip::runLeaveHooks() {
    // A hook may register another for the showing that follows: only those registered before run now.
    auto hooks = std::move(m_leaveHooks);
    m_leaveHooks.clear();
    for (auto& hook : hooks) {
        hook();
    }
}

void Clip::attachedToStage() {
    if (m_playing && stage()) {
        stage()->clipPlaying(this, true);
    }
}

void Clip::detachedFromStage() {
    // Only the stage's record is dropped; m_playing keeps its value, so a clip put back on the
    // stage goes on playing. The children are marked off stage before the leave hooks run, so the
    // hooks see the whole level as gone.
    if (stage()) {
        stage()->clipPlaying(this, false);
    }
    for (auto& child : m_children) {
        child->markOffStage();
    }
    runLeaveHooks();
    leftStage();
}

} // namespace stage
