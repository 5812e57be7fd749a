/*
 * Runs the world frame by frame and carries components from attachment to release. OnAttached
 * lists a component by type, Activate wakes and enables it and queues its Start, and Step runs
 * queued Starts before the Updates, then routines and tweens. Destroy only marks and queues;
 * FlushDestroyed, late in Step, calls the closing hooks and frees. A component leaving the update
 * or type lists is replaced by null and the gap closed later, so slots stay valid meanwhile.
 */
#include "platform/engine/World.h"

#include <algorithm>
#include <cassert>

#include "platform/engine/CloneMap.h"
#include "platform/engine/Log.h"
#include "platform/engine/PreferenceStore.h"

namespace engine {

void CloneMap::operator()(Transform*& t) const {
  if (!t) return;
  GameObject* g = &t->gameObject();
  (*this)(g);
  t = &g->transform();
}

World::World() : objects_(this, true), scenes_(*this) {}

World::~World() {
  // Members go in reverse order: routines and tweens end before the objects they refer to.
  if (prefs_) prefs_->CommitFrame();
}

PreferenceStore& World::prefs() {
  if (!prefs_) prefs_ = MakeMemoryPreferenceStore();
  return *prefs_;
}

// Ends the previous store, so references got from prefs() before this no longer hold; a null store
// makes the next prefs() create an in-memory one.
void World::SetPrefs(std::unique_ptr<PreferenceStore> store) { prefs_ = std::move(store); }

// ---- the frame --------------------------------------------------------------------------------

void World::Step(double realSeconds) {
  Time::State& t = time_;
  t.unscaledDeltaTime = realSeconds;
  t.realtime += realSeconds;
  // A long frame is cut before it is scaled: 0.5 s with a maximum of 0.1 and a timeScale of 2
  // gives 0.2 s of game time, while realtime still grows by 0.5.
  t.deltaTime = std::min(realSeconds, t.maximumDeltaTime) * t.timeScale;
  t.time += t.deltaTime;
  ++t.frameCount;
  const float dt = static_cast<float>(t.deltaTime);

  mainThread_.RunPosted();
  input_.BeginFrame();
  triggers_.Step(dt);
  RunPendingStarts();
  RunUpdates();
  routines_.ResumeDue(t.time, t.realtime, t.frameCount);
  // A tween made earlier in this frame carries this frameCount, so Advance leaves it for the next
  // frame.
  tweens_.Advance(t.deltaTime, t.frameCount);
  routines_.ResumeTweensEnded(tweens_, t.time, t.realtime, t.frameCount);
  FlushDestroyed();
  scenes_.ApplyPendingLoad();
  objects_.Compact();
  prefs().CommitFrame();
  effects_.Advance(static_cast<float>(realSeconds));
}

void World::Suspend() {
  // Collected first, since OnSuspend may make components, which can grow a type list or rehash
  // byType_ under the loop.
  std::vector<Component*> started;
  for (auto& [type, list] : byType_)
    for (Component* c : list)
      if (c && c->started_ && !c->destroyed_ && c->isActiveAndEnabled()) started.push_back(c);
  for (Component* c : started) c->OnSuspend();
  prefs().CommitFrame();
}

void World::RunPendingStarts() {
  // Components made by a Start start in this same pass, before any Update. One freed meanwhile
  // (a Start that loads a scene at once) is nulled in startsRunning_ by Unregister.
  while (!pendingStarts_.empty()) {
    startsRunning_.swap(pendingStarts_);
    for (size_t i = 0; i < startsRunning_.size(); ++i) {
      Component* c = startsRunning_[i];
      if (!c) continue;
      // Cleared even when the Start is skipped below, so that Activate can queue an inactive
      // component again once it is enabled.
      c->startQueued_ = false;
      if (c->started_ || c->destroyed_ || !c->isActiveAndEnabled()) continue;
      // Set before the call, so that being disabled and enabled inside Start does not queue a
      // second one.
      c->started_ = true;
      c->Start();
    }
    startsRunning_.clear();
  }
}

void World::RunUpdates() {
  // Components that join during the pass wait for the next frame. Indexing, unlike iterators,
  // survives the list growing.
  const size_t n = updates_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = updates_[i];
    if (c && c->started_) c->Update();
  }
  if (updatesHoles_) {
    // Closing up waits until the walk is over: [A, null, B] becomes [A, B] and B's updateIndex_
    // goes from 2 to 1.
    size_t w = 0;
    for (Component* c : updates_)
      if (c) {
        c->updateIndex_ = static_cast<int32_t>(w);
        updates_[w++] = c;
      }
    updates_.resize(w);
    updatesHoles_ = false;
  }
}

// ---- lifecycle plumbing -----------------------------------------------------------------------

void World::OnAttached(Component& c) {
  auto& list = byType_[typeid(c)];
  c.typeList_ = &list;
  c.typeSlot_ = static_cast<uint32_t>(list.size());
  list.push_back(&c);
  if (batchDepth_ > 0) {
    c.awaitingBatch_ = true;
    pendingAwakes_.push_back(&c);
    return;
  }
  Activate(c);
}

// Tolerates repeated calls: awoken_ limits Awake to once, and enabledCalled_ pairs OnEnable with
// OnDisable. Awake may destroy or switch off its own object, hence the second check.
void World::Activate(Component& c) {
  if (c.destroyed_ || c.awaitingBatch_ || !c.owner_->activeInHierarchy()) return;
  if (!c.awoken_) {
    c.awoken_ = true;
    c.Awake();
    if (c.destroyed_ || !c.owner_->activeInHierarchy()) return;
  }
  if (!c.enabled_ || c.enabledCalled_) return;
  c.enabledCalled_ = true;
  // Joined before OnEnable, so that an OnEnable which disables the component finds it in the list
  // and Deactivate takes it out again.
  JoinUpdates(c);
  if (!c.started_ && !c.startQueued_) {
    c.startQueued_ = true;
    pendingStarts_.push_back(&c);
  }
  c.OnEnable();
}

void World::Deactivate(Component& c) {
  // A component whose OnEnable never ran gets no OnDisable. A queued Start stays queued;
  // RunPendingStarts drops it if the component is still inactive then.
  if (!c.enabledCalled_) return;
  c.enabledCalled_ = false;
  LeaveUpdates(c);
  c.OnDisable();
}

void World::JoinUpdates(Component& c) {
  if (!c.wantsUpdate_ || c.updateIndex_ >= 0) return;
  c.updateIndex_ = static_cast<int32_t>(updates_.size());
  updates_.push_back(&c);
  ++updateCount_;
}

void World::LeaveUpdates(Component& c) {
  if (c.updateIndex_ < 0) return;
  // Erasing would shift the updateIndex_ of later entries and upset a RunUpdates in progress.
  updates_[static_cast<size_t>(c.updateIndex_)] = nullptr;
  c.updateIndex_ = -1;
  updatesHoles_ = true;
  --updateCount_;
}

World::Batch::Batch(World& w) : world_(w) { ++world_.batchDepth_; }

World::Batch::~Batch() {
  if (--world_.batchDepth_ == 0) world_.RunPendingAwakes();
}

void World::RunPendingAwakes() {
  std::vector<Component*> list;
  list.swap(pendingAwakes_);
  // Released together before the first Awake, so that one which activates another object reaches
  // that object's components too; their later turn here does not wake them again.
  for (Component* c : list) c->awaitingBatch_ = false;
  for (Component* c : list) Activate(*c);
}

// ---- objects ----------------------------------------------------------------------------------

GameObject& World::CreateObject(std::string name, Transform* parent) {
  return objects_.Create(std::move(name), parent);
}

namespace {
// A copy of one object without its components or children.
GameObject& CloneObject(ObjectSpace& space, const GameObject& src, Transform* parent, CloneMap& map) {
  GameObject& dst = space.Create(src.name(), parent);
  map.Add(&src, &dst);
  dst.SetTag(src.tag());
  Transform& t = dst.transform();
  t.SetLocalPosition(src.transform().localPosition());
  t.SetLocalRotation(src.transform().localRotation());
  t.SetLocalScale(src.transform().localScale());
  // Switched off before components are attached, so that they get no Awake until the copy is
  // activated.
  if (!src.activeSelf()) dst.SetActive(false);
  return dst;
}
}  // namespace

GameObject& World::Instantiate(const GameObject& original, Transform* parent) {
  Batch batch(*this);
  CloneMap map;
  // Objects first (pre-order), then components, so every reference has a target to map to.
  struct Item {
    const GameObject* src;
    size_t parent;  // index of its parent's item; the root has none
    GameObject* dst;
  };
  constexpr size_t kRoot = SIZE_MAX;
  // The tree is listed before anything is made, so a copy placed inside it is not copied again.
  std::vector<Item> items;
  std::vector<Item> stack{{&original, kRoot, nullptr}};
  // Children are pushed in reverse to come off in order: a root with children A and B, A having a
  // child A1, gives root, A, A1, B with parents kRoot, 0, 1, 0. A parent's dst is thus set before
  // its children need it.
  while (!stack.empty()) {
    Item item = stack.back();
    stack.pop_back();
    const size_t self = items.size();
    items.push_back(item);
    const auto& kids = item.src->transform().children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back({&(*it)->gameObject(), self, nullptr});
  }
  for (Item& it : items) {
    Transform* par = it.parent == kRoot ? parent : &items[it.parent].dst->transform();
    it.dst = &CloneObject(objects_, *it.src, par, map);
  }
  items.front().dst->SetName(original.name() + "(Clone)");
  std::vector<Component*> copies;
  for (const Item& it : items) {
    for (const auto& c : it.src->components()) {
      std::unique_ptr<Component> copy = c->Clone();
      copy->wantsUpdate_ = c->wantsUpdate_;
      Component* raw = copy.get();
      map.Add(c.get(), raw);
      copies.push_back(raw);
      it.dst->Attach(std::move(copy));
    }
  }
  // Needs the full map, hence a pass of its own; the batch is still open, so Awake sees the mapped
  // references.
  for (Component* c : copies) c->VisitRefs(map);
  return *items.front().dst;
}

GameObject& World::Instantiate(const GameObject& original, Vec3 position, Quat rotation, Transform* parent) {
  GameObject* made = nullptr;
  {
    // Place the copy before its Awake runs, as engines do.
    Batch batch(*this);
    made = &Instantiate(original, parent);
    made->transform().SetPosition(position);
    made->transform().SetRotation(rotation);
  }
  return *made;
}

void World::Destroy(GameObject& object) {
  if (object.destroying_ || !object.live_) return;
  std::vector<GameObject*> stack{&object};
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    // The whole subtree is marked now, so Findable rejects its components from here on, though
    // only the root is queued.
    o->destroying_ = true;
    for (Transform* c : o->transform().children()) stack.push_back(&c->gameObject());
  }
  toDestroy_.push_back(&object);
}

void World::Destroy(Component& c) {
  if (c.destroyed_) return;
  c.destroyed_ = true;
  componentsToDestroy_.push_back(&c);
}

void World::DontDestroyOnLoad(GameObject& object) {
  // Scene clearing reads persistent_ on roots only; under a parent the object would go with that
  // parent.
  if (object.transform().parent()) object.transform().SetParent(nullptr);
  object.persistent_ = true;
}

void World::Unregister(Component& c) {
  c.destroyed_ = true;
  if (c.typeList_) {
    // Nulled now and closed up at the end of the flush: erasing one by one made a scene change
    // quadratic in the number of components of a type.
    (*c.typeList_)[c.typeSlot_] = nullptr;
    typeListsWithHoles_.push_back(c.typeList_);
    c.typeList_ = nullptr;
  }
  LeaveUpdates(c);
  if (c.startQueued_) {
    std::replace(pendingStarts_.begin(), pendingStarts_.end(), &c, static_cast<Component*>(nullptr));
    std::replace(startsRunning_.begin(), startsRunning_.end(), &c, static_cast<Component*>(nullptr));
  }
}

// Goes over the whole tree once per phase: OnDisable, OnDestroy, unregistering, freeing. The hooks
// thus run while the tree's objects still exist.
void World::FreeTree(GameObject& root) {
  std::vector<GameObject*> order;  // pre-order
  std::vector<GameObject*> stack{&root};
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    order.push_back(o);
    for (Transform* c : o->transform().children()) stack.push_back(&c->gameObject());
  }
  for (GameObject* o : order) {
    o->destroying_ = true;
    for (auto& c : o->components_) Deactivate(*c);
  }
  for (GameObject* o : order)
    for (auto& c : o->components_)
      if (c->awoken_) c->OnDestroy();
  // Routines go last: OnDisable and OnDestroy may still start some.
  for (GameObject* o : order) {
    routines_.StopAllOf(*o);
    for (auto& c : o->components_) Unregister(*c);
  }
  root.transform().DetachFromParent();
  // Reversed pre-order frees children before parents: root, A, A1, B goes as B, A1, A, root.
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    (*it)->transform_.children_.clear();
    (*it)->transform_.parent_ = nullptr;
    objects_.Free(**it);
  }
}

void World::FlushDestroyed() {
  // By index and with a fresh size each turn, because OnDisable and OnDestroy may queue more
  // components.
  for (size_t i = 0; i < componentsToDestroy_.size(); ++i) {
    Component* c = componentsToDestroy_[i];
    GameObject& o = *c->owner_;
    if (o.destroying_) continue;  // goes with its object
    Deactivate(*c);
    if (c->awoken_) c->OnDestroy();
    routines_.StopAllOf(*c);
    Unregister(*c);
    // Colliders at and below this object must not keep a body that is gone.
    if (dynamic_cast<Rigidbody*>(c)) o.transform().AncestryChanged();
    auto& list = o.components_;
    list.erase(std::remove_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; }), list.end());
  }
  componentsToDestroy_.clear();
  // OnDestroy may destroy more; a root inside an already freed tree is skipped by its Ref.
  std::vector<Ref<GameObject>> roots;
  while (!toDestroy_.empty()) {
    roots.clear();
    for (GameObject* g : toDestroy_) roots.emplace_back(g);
    toDestroy_.clear();
    for (auto& r : roots)
      if (GameObject* g = r.get()) FreeTree(*g);
  }
  CloseTypeListHoles();
}

void World::CloseTypeListHoles() {
  if (typeListsWithHoles_.empty()) return;
  std::sort(typeListsWithHoles_.begin(), typeListsWithHoles_.end());
  typeListsWithHoles_.erase(std::unique(typeListsWithHoles_.begin(), typeListsWithHoles_.end()),
                            typeListsWithHoles_.end());
  for (std::vector<Component*>* list : typeListsWithHoles_) {
    size_t w = 0;
    for (Component* c : *list)
      if (c) {
        c->typeSlot_ = static_cast<uint32_t>(w);
        (*list)[w++] = c;
      }
    list->resize(w);
  }
  typeListsWithHoles_.clear();
}

// Flushes what is already marked, frees the remaining roots, then flushes again for what their
// hooks destroyed. Roots are gathered as Refs first, since freeing one may change objects_.
void World::DestroySceneObjectsNow() {
  FlushDestroyed();
  std::vector<Ref<GameObject>> roots;
  for (const auto& o : objects_.objects())
    if (o && !o->transform().parent() && !o->persistent_) roots.emplace_back(o.get());
  for (auto& r : roots)
    if (GameObject* g = r.get()) FreeTree(*g);
  FlushDestroyed();
}

namespace {
// Whether a list of one exact type holds components of the type asked for (its first live one tells).
bool ListIs(const std::vector<Component*>& list, bool (*is)(Component*)) {
  for (Component* c : list)
    if (c) return is(c);
  return false;
}
}  // namespace

bool World::Findable(const Component* c, bool includeInactive) {
  // Marked components are hidden before they are freed. A disabled component on an active object
  // is still found.
  return c && !c->destroyed_ && !c->owner_->destroying() && (includeInactive || c->owner_->activeInHierarchy());
}

Component* World::FindByType(std::type_index t, bool (*is)(Component*), bool includeInactive) {
  auto it = byType_.find(t);
  if (it != byType_.end())
    for (Component* c : it->second)
      if (Findable(c, includeInactive)) return c;
  // Classes derived from the type, or implementing it, have lists of their own. byType_ is
  // unordered, so which of several such classes answers first is unspecified.
  for (auto& [type, list] : byType_) {
    if (type == t || !ListIs(list, is)) continue;
    for (Component* c : list)
      if (Findable(c, includeInactive)) return c;
  }
  return nullptr;
}

std::vector<Component*> World::AllOfType(std::type_index t, bool (*is)(Component*), bool includeInactive) {
  std::vector<Component*> out;
  for (auto& [type, list] : byType_) {
    if (type != t && !ListIs(list, is)) continue;
    for (Component* c : list)
      if (Findable(c, includeInactive)) out.push_back(c);
  }
  return out;
}

}  // namespace engine
