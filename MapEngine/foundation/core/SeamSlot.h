// One late-bound part of a seam between subsystems: the subsystem that owns the part fills the slot at
// start-up and the caller reads it. Parts are process-lifetime objects (or plain values such as function
// tables), so the slot does not retain them; PlatformAbstractionHolder is the retaining kind. Until it is
// filled a pointer slot reads null, and the call that would reach the part is skipped.
#pragma once

template <class Part> class SeamSlot {
public:
    constexpr SeamSlot() = default;
    SeamSlot(const SeamSlot&) = delete;
    SeamSlot& operator=(const SeamSlot&) = delete;

    void set(const Part& part) { _part = part; }
    const Part& get() const { return _part; }
    // Back to empty (tests).
    void clear() { _part = Part{}; }

private:
    Part _part{};
};
