#include "foundation/engine/BusyIndicatorHolder.h"

BusyIndicatorHolder* BusyIndicatorHolder::instance() {
    static BusyIndicatorHolder* holder = new BusyIndicatorHolder();
    return holder;
}

BusyIndicatorHolder::~BusyIndicatorHolder() {
    releaseAndClear(_delegate);
}

void BusyIndicatorHolder::setDelegate(BusyIndicatorDelegate* delegate) {
    setRetained(_delegate, delegate);
}

void BusyIndicatorHolder::show(uintptr_t word) {
    if (!_delegate) {
        return;
    }
    _shown = true;
    _shownWord = word;
    _delegate->show(word);
}

void BusyIndicatorHolder::hide(uintptr_t word) {
    if (!_delegate) {
        return;
    }
    _shown = false;
    _shownWord = 0;
    _delegate->hide(word);
}
