// Per-frame allowances for optional work: the first unit of a frame always, further units only within a
// time after the first use and after the frame's start.
#pragma once

#include <cstdint>
#include <string>

class WorkBudget {
public:
    WorkBudget(const wchar_t* name, int32_t minimumCount, double limitSinceFirstUse,
               double limitSinceFrameStart);

    // Whether the unit with this index (counted from 0) may be done in this frame.
    bool allows(int32_t unitIndex);
    const std::wstring& name() const { return _name; }

    // Opened and closed by DrawLoop::tick only; outside a tick only unit 0 is allowed.
    static void beginFrame();
    static void endFrame();
    static double frameStartTime();

    static WorkBudget& textGeneration();
    static WorkBudget& diskCache();

private:
    std::wstring _name;
    int32_t _minimumCount;
    double _limitSinceFirstUse;
    double _limitSinceFrameStart;
    double _firstUseTime = 0;
};

bool textGenerationBudgetAllows(int32_t unitIndex);
bool diskCacheBudgetAllows(int32_t unitIndex);
