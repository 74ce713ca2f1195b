/*
 * Tracks which framebuffer is bound in each OpenGL context and gets framebuffer names deleted in
 * the context that owns them. A record hangs on its context and is listed by id under one mutex. A
 * name released while another context is current waits in its owner's orphan list, until
 * ofActiveContext next runs with the owner current and deletes it.
 */
#include "graphics/AppliedStates.hpp"

#include "graphics/GLLoader.hpp"

#include <halvex/system/Lock.hpp>
#include <halvex/system/Mutex.hpp>

#include <map>
#include <memory>
#include <utility>

namespace
{

using hx::priv::AppliedStates;

// Every record alive, by id, so that a name can be handed to the thread whose
// context holds it; also guards the records' orphan lists.
hx::Mutex mutex;
std::map<std::uint64_t, AppliedStates*> records;
std::uint64_t nextId = 1;

void deleteName(unsigned int name)
{
    GLuint framebuffer = name;
    glDeleteFramebuffersEXT(1, &framebuffer);
}

} // namespace

namespace hx::priv
{

AppliedStates::AppliedStates()
{
    Lock lock(mutex);
    id = nextId++;
    records.emplace(id, this);
}

AppliedStates::~AppliedStates()
{
    // Waits for a deleteFramebuffer that is still using this record; once erased, the id is no
    // longer found.
    Lock lock(mutex);
    records.erase(id);
}

AppliedStates* AppliedStates::ofActiveContextIfMade()
{
    return static_cast<AppliedStates*>(getActiveContextAttachment());
}

AppliedStates* AppliedStates::ofActiveContext()
{
    AppliedStates* states = ofActiveContextIfMade();
    if (!states)
    {
        std::unique_ptr<AppliedStates> made(new AppliedStates);
        // Taken before made hands over its ownership.
        states = made.get();
        if (!setActiveContextAttachment(std::move(made)))
            return nullptr;
    }
    if (states->anyOrphans.load(std::memory_order_acquire))
        states->deleteOrphans();
    return states;
}

void AppliedStates::deleteFramebuffer(std::uint64_t contextId, unsigned int name)
{
    auto* here = static_cast<AppliedStates*>(getActiveContextAttachment());
    if (here && (here->id == contextId))
    {
        deleteName(name);
        // Deleting the bound framebuffer binds the context's own.
        if (here->framebuffer == name)
            here->ownFramebufferBound();
        return;
    }

    Lock lock(mutex);
    const auto found = records.find(contextId);
    if (found == records.end())
        return;
    // The lock stays held from the lookup to here, so the record cannot be destroyed in between.
    found->second->orphans.push_back(name);
    found->second->anyOrphans.store(true, std::memory_order_release);
}

bool AppliedStates::exists(std::uint64_t contextId)
{
    Lock lock(mutex);
    return records.count(contextId) != 0;
}

void AppliedStates::onWindowActivation()
{
    bindFramebuffer(0);
}

void AppliedStates::bindFramebuffer(unsigned int name)
{
    if (name == framebuffer)
        return;
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, name);
    framebuffer = name;
    activeTarget = nullptr;
    // The viewport and projection were set for the other framebuffer's target.
    viewId = 0;
}

void AppliedStates::ownFramebufferBound()
{
    framebuffer = 0;
    activeTarget = nullptr;
}

void AppliedStates::deleteOrphans()
{
    std::vector<unsigned int> names;
    {
        // List and flag change together under the lock, so a name queued later sets the flag
        // again. The OpenGL calls run after it is released, so they don't hold up other threads.
        Lock lock(mutex);
        names.swap(orphans);
        anyOrphans.store(false, std::memory_order_relaxed);
    }
    for (unsigned int name : names)
    {
        deleteName(name);
        if (framebuffer == name)
            ownFramebufferBound();
    }
}

} // namespace hx::priv
