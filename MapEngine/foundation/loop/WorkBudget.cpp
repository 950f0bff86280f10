#include "foundation/loop/WorkBudget.h"

#include "foundation/core/TimeUtils.h"
#include "foundation/loop/FrameRate.h"

namespace {
double gFrameStartTime = 0;
}

WorkBudget::WorkBudget(const wchar_t* name, int32_t minimumCount, double limitSinceFirstUse,
                       double limitSinceFrameStart)
    : _name(name), _minimumCount(minimumCount), _limitSinceFirstUse(limitSinceFirstUse),
      _limitSinceFrameStart(limitSinceFrameStart) {}

bool WorkBudget::allows(int32_t unitIndex) {
    if (_firstUseTime == 0) {
        _firstUseTime = nowSeconds();
    }
    if (_minimumCount > unitIndex) {
        return true;
    }
    double now = nowSeconds();
    if (now - _firstUseTime > _limitSinceFirstUse) {
        return false;
    }
    return !(now - gFrameStartTime > _limitSinceFrameStart);
}

WorkBudget& WorkBudget::textGeneration() {
    static WorkBudget budget(L"text generation", 1, 0.01, 4.0 / kDrawLoopFrameRate);
    return budget;
}

WorkBudget& WorkBudget::diskCache() {
    static WorkBudget budget(L"disk cache", 1, 0.01, 4.0 / kDrawLoopFrameRate);
    return budget;
}

void WorkBudget::beginFrame() {
    gFrameStartTime = nowSeconds();
    textGeneration()._firstUseTime = 0;
    diskCache()._firstUseTime = 0;
}

void WorkBudget::endFrame() {
    gFrameStartTime = 0;
}

double WorkBudget::frameStartTime() {
    return gFrameStartTime;
}

bool textGenerationBudgetAllows(int32_t unitIndex) {
    return WorkBudget::textGeneration().allows(unitIndex);
}

bool diskCacheBudgetAllows(int32_t unitIndex) {
    return WorkBudget::diskCache().allows(unitIndex);
}
