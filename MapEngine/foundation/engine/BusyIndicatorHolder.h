// Shows and hides the application's busy indicator around the engine's requests.
#pragma once

#include <cstdint>

#include "foundation/core/BaseObject.h"

// The application's side: both operations take one word, which the application may ignore.
class BusyIndicatorDelegate : public BaseObject {
public:
    virtual void show(uintptr_t word) = 0;
    virtual void hide(uintptr_t word) = 0;
};

class BusyIndicatorHolder : public PolymorphicRoot {
public:
    static BusyIndicatorHolder* instance();

    // Retaining setter.
    virtual void setDelegate(BusyIndicatorDelegate* delegate);
    virtual BusyIndicatorDelegate* delegate() const { return _delegate; }
    virtual bool isShown() const { return _shown; }
    // Without a delegate both do nothing.
    virtual void show(uintptr_t word);
    virtual void hide(uintptr_t word);

    uintptr_t shownWord() const { return _shownWord; }

    BusyIndicatorHolder() = default;
    ~BusyIndicatorHolder() override;

private:
    bool _shown = false;
    BusyIndicatorDelegate* _delegate = nullptr;
    uintptr_t _shownWord = 0;
};
