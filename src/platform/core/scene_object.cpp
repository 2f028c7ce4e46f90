/*
 * Builds and changes the tree of scene objects. Each object owns its components and children
 * through unique_ptr, while objects without a parent are handed to the runtime, so moving an
 * object means moving its owning pointer between lists. SetActive and SetParent both end in
 * PropagateActive, which settles the flags of the whole subtree before a hook runs. The lookups
 * walk the same tree from the runtime's roots or from a given object.
 */
#include "platform/core/scene_object.h"

#include <algorithm>

#include "platform/core/log.h"
#include "platform/core/runtime.h"

namespace pw {

SceneObject::SceneObject() : SceneObject(0, 0) {}

// The transform is made here and stored as the first component, so transform_ is a plain pointer
// into something components_ owns. It gets its owner_ by hand because it doesn't pass through
// AttachComponent.
SceneObject::SceneObject(size_t componentRoom, size_t childRoom) {
    components_.reserve(componentRoom);
    children_.reserve(childRoom);
    auto t = std::make_unique<Transform>();
    transform_ = t.get();
    t->owner_ = this;
    components_.push_back(std::move(t));
}

SceneObject::~SceneObject() {
    // Children first, then components: every handle into the tree reads absent afterwards.
    children_.clear();
    components_.clear();
}

std::string SceneObject::Describe() const {
    return "object '" + Path() + "'";
}

std::string SceneObject::Path() const {
    if (!parent_) return name;
    return parent_->Path() + "/" + name;
}

SceneObject* SceneObject::Create(std::string name, SceneObject* parent, bool active) {
    std::unique_ptr<SceneObject> o(new SceneObject());
    o->name = std::move(name);
    return Adopt(std::move(o), parent, active);
}

// Ownership goes to the parent's list or to the runtime, so `raw` is taken before the move.
// activeInHierarchy_ is written directly, not through PropagateActive, so no hooks run here.
SceneObject* SceneObject::Adopt(std::unique_ptr<SceneObject> o, SceneObject* parent, bool active) {
    auto& rt = Runtime::Get();
    o->activeSelf_ = active;
    SceneObject* raw = o.get();
    if (parent) {
        o->parent_ = parent;
        parent->children_.push_back(std::move(o));
    } else {
        rt.AdoptRoot(std::move(o));
    }
    rt.ObjectMade(raw);
    raw->activeInHierarchy_ = active && (!parent || parent->activeInHierarchy_);
    // Hooks of an object made active run as its components are added (or at the end of a build).
    return raw;
}

Component* SceneObject::AttachComponent(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->owner_ = this;
    // The vector may reallocate, but that moves just the owning pointers; `raw` stays valid.
    components_.push_back(std::move(c));
    if (auto* b = raw->AsBehaviour()) {
        auto& rt = Runtime::Get();
        rt.BehaviourAttached(b);
        if (activeInHierarchy_ && !rt.Building()) {
            rt.SendCreate(b);
            // The create hook has just run and may have disabled or destroyed the behaviour or
            // deactivated this object, so all three are read again before the enable hook.
            if (b->enabled_ && !b->destroyed_ && activeInHierarchy_) rt.SendEnable(b);
        }
    }
    return raw;
}

void SceneObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    // Under an inactive parent only activeSelf_ changes: MarkActive finds the same hierarchy state
    // and no hook runs until the parent becomes active.
    bool parentActive = !parent_ || parent_->activeInHierarchy_;
    PropagateActive(parentActive);
}

void SceneObject::PropagateActive(bool parentActive) {
    // First the whole subtree takes its new state, then the hooks run, parents first: an enable
    // hook sees its children already active (a blast object can push the pieces below it).
    // The runtime's one list serves nested calls too: each works on its own end of it.
    auto& rt = Runtime::Get();
    std::vector<SceneObject*>& changed = rt.ActivationList();
    // This call's entries are [from, to). A hook that switches other objects appends after `to`
    // and cuts the list back before returning. Entries are reached by index because such growth
    // can reallocate the list.
    const size_t from = changed.size();
    MarkActive(parentActive, changed);
    const size_t to = changed.size();
    for (size_t i = from; i < to; ++i) {
        SceneObject* o = changed[i];
        // The state is read now, not remembered from the marking, since an earlier hook in this
        // loop may have switched the object again.
        if (o->activeInHierarchy_) {
            rt.ActivateHooks(o);  // while building, this only queues the object
        } else {
            rt.DeactivateHooks(o);
        }
    }
    changed.resize(from);
}

void SceneObject::MarkActive(bool parentActive, std::vector<SceneObject*>& changed) {
    bool now = activeSelf_ && parentActive;
    // A child's state depends on its own flag and on this one, so when this one stays the same the
    // subtree below can be skipped.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    changed.push_back(this);
    auto& rt = Runtime::Get();
    for (auto& c : components_)
        if (auto* b = BehaviourIn(c)) rt.RefreshWalks(b);
    for (auto& ch : children_) ch->MarkActive(now, changed);
}

// Goes down one name per turn: "A/B" looks for "A" here, then for "B" inside it. The first child
// with a matching name is taken and its namesakes aren't tried. An empty path gives this object
// itself, and a missing name ends the loop with null.
SceneObject* SceneObject::FindChild(std::string_view path) const {
    const SceneObject* cur = this;
    while (!path.empty() && cur) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const SceneObject* next = nullptr;
        for (auto& ch : cur->children_)
            if (ch->name == part) {
                next = ch.get();
                break;
            }
        cur = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<SceneObject*>(cur);
}

namespace {
// Visits an object before its children. It can't stop early, so a visitor that wants the first
// match has to ignore later ones itself.
template <class F>
void Walk(SceneObject* o, F& f) {
    f(o);
    for (auto& ch : o->children()) Walk(ch.get(), f);
}
}  // namespace

SceneObject* SceneObject::FindWithTag(std::string_view tag) {
    SceneObject* found = nullptr;
    auto f = [&](SceneObject* o) {
        if (!found && o->activeInHierarchy() && !o->destroyPending && o->tag == tag) found = o;
    };
    for (auto& r : Runtime::Get().Roots()) Walk(r.get(), f);
    return found;
}

std::vector<SceneObject*> SceneObject::FindAllWithTag(std::string_view tag) {
    std::vector<SceneObject*> out;
    auto f = [&](SceneObject* o) {
        if (o->activeInHierarchy() && !o->destroyPending && o->tag == tag) out.push_back(o);
    };
    for (auto& r : Runtime::Get().Roots()) Walk(r.get(), f);
    return out;
}

// With a slash, the first name must be that of a root: "Canvas/Money" looks for "Money" below each
// root called "Canvas" until an active one turns up. Without a slash, objects at any depth are
// compared.
SceneObject* SceneObject::Find(std::string_view nameOrPath) {
    auto& roots = Runtime::Get().Roots();
    if (nameOrPath.find('/') != std::string_view::npos) {
        size_t slash = nameOrPath.find('/');
        std::string_view first = nameOrPath.substr(0, slash);
        for (auto& r : roots)
            if (r->name == first) {
                SceneObject* o = r->FindChild(nameOrPath.substr(slash + 1));
                if (o && o->activeInHierarchy()) return o;
            }
        return nullptr;
    }
    SceneObject* found = nullptr;
    auto f = [&](SceneObject* o) {
        if (!found && o->activeInHierarchy() && o->name == nameOrPath) found = o;
    };
    for (auto& r : roots) Walk(r.get(), f);
    return found;
}

void Transform::SetParent(Transform* newParent, bool keepWorld) {
    SceneObject& me = gameObject();
    SceneObject* np = newParent ? &newParent->gameObject() : nullptr;
    if (np == me.parent_) return;
    // Walks up from the new parent, itself included. Meeting this object would mean a cycle, in
    // which objects own each other and no root reaches them.
    for (SceneObject* a = np; a; a = a->parent_)
        if (a == &me) {
            Log::Error("'" + me.Path() + "' cannot become a child of its own child '" + np->Path() + "'");
            return;
        }
    // The world pose must be read while the old parents are still in place; after the move it
    // would be computed through the new ones.
    Vector3 wp = position();
    Quaternion wr = rotation();
    Vector3 ws = lossyScale();
    auto& rt = Runtime::Get();
    std::unique_ptr<SceneObject> owned;
    if (me.parent_) {
        auto& sib = me.parent_->children_;
        auto it = std::find_if(sib.begin(), sib.end(), [&](auto& p) { return p.get() == &me; });
        // Taking the pointer out before the erase keeps the object alive; erasing the slot while
        // it still owned the object would destroy it. The search relies on parent_ and the
        // parent's list agreeing.
        owned = std::move(*it);
        sib.erase(it);
    } else {
        owned = rt.DetachRoot(&me);
    }
    me.parent_ = np;
    if (np) {
        np->children_.push_back(std::move(owned));
    } else {
        rt.AdoptRoot(std::move(owned));
    }
    Moved();  // a new chain of parents
    if (keepWorld) {
        SetPosition(wp);
        SetRotation(wr);
        Vector3 ps = np ? np->transform().lossyScale() : Vector3::one();
        // World scale is the parent's times the local one, so a world scale of 6 under a parent
        // scaled by 2 needs a local 3. An axis the parent scales to 0 takes the world value, which
        // avoids dividing by zero.
        SetLocalScale(
            {ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y, ps.z != 0 ? ws.z / ps.z : ws.z});
    }
    // Comes last so that hooks see the new parent and the final pose. If the activity stays the
    // same, none run.
    me.PropagateActive(!np || np->activeInHierarchy_);
}

}  // namespace pw
