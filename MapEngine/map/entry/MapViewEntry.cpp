#include "map/entry/MapViewEntry.h"

#include "foundation/core/TimeUtils.h"
#include "map/anim/Animation.h"
#include "map/camera/MapCamera.h"
#include "map/entry/MapViewEntryAnimation.h"

// ---- ObjectArray ---------------------------------------------------------------------------------------

void ObjectArray::add(BaseObject* object) {
    if (!object) {
        return;
    }
    object->retain();
    _items.push_back(object);
}

void ObjectArray::removeAll() {
    std::vector<BaseObject*> items;
    items.swap(_items);
    for (BaseObject* o : items) {
        o->release();
    }
}

BaseObject* ObjectArray::at(int32_t index) const {
    if (index < 0 || index >= count()) {
        return nullptr;
    }
    return _items[static_cast<size_t>(index)];
}

ObjectArray::~ObjectArray() {
    removeAll();
}

// ---- MapViewEntry --------------------------------------------------------------------------------------

MapViewEntry::MapViewEntry()
    : _visibilityAnimation(new MapViewEntryVisibilityAnimation()),
      _cameraView(MapCamera::instance()->displayed()), _frame(Rect::emptyRect()) {}

MapViewEntry::~MapViewEntry() {
    releaseAndClear(_listeners);
    releaseAndClear(_animation);
    releaseAndClear(_visibilityAnimation);
    releaseAndClear(_userObject);
    releaseAndClear(_name);
}

void MapViewEntry::hide() {
    setVisible(false);
}

void MapViewEntry::moveBy(const Coordinate& vector) {
    _dragOffset = Coordinate(_dragOffset.x + vector.x, _dragOffset.y + vector.y, _dragOffset.system);
}

void MapViewEntry::addListener(MapViewEntryListener* listener) {
    if (!_listeners) {
        _listeners = new ObjectArray();
    }
    _listeners->add(listener);
}

void MapViewEntry::update() {
    setNeedsLayout();
    if (_animation) {
        int32_t status = _animation->step();
        if (status == kAnimationFinished && _animation->finishMode() == kFinishModeRemove) {
            setAnimation(nullptr);
        }
    }
    _visibilityAnimation->update(this);
    forEachListener([this](MapViewEntryListener* l) { l->onEntryUpdated(this); });
}

int32_t MapViewEntry::onTap() {
    forEachListener([this](MapViewEntryListener* l) { l->onEntryTapped(this); });
    return 0;
}

int32_t MapViewEntry::onLongPress() {
    forEachListener([this](MapViewEntryListener* l) { l->onEntryLongPressed(this); });
    return 0;
}

int32_t MapViewEntry::onDragEnd() {
    forEachListener([this](MapViewEntryListener* l) { l->onEntryDragEnded(this); });
    return 0;
}

void MapViewEntry::stampTouch() {
    _touchTime = nowSeconds();
}

void MapViewEntry::resetTouchState() {
    _touchTime = 0;
    setHighlighted(false);
    setSelected(false);
}

void MapViewEntry::setAnimation(Animation* animation) {
    if (animation == _animation) {
        return;
    }
    releaseAndClear(_animation);
    if (animation) {
        animation->start();
        animation->retain();
        _animation = animation;
    }
}

AnimationTransformList* MapViewEntry::animationTransforms() const {
    return _animation ? _animation->transforms() : nullptr;
}

BasicString* MapViewEntry::describe() const {
    const wchar_t* name = _name && !_name->isNull() ? _name->c_str() : L"(null)";
    return BasicString::format(L"className='%s', id=%d, name='%s'", getRuntimeInfo()->name(), _id, name);
}

bool MapViewEntry::isVisible() const {
    return _visibilityAnimation->isVisible();
}

void MapViewEntry::setVisible(bool visible) {
    _visibilityAnimation->setVisibleImmediately(visible);
}

void MapViewEntry::setVisibleAnimated(bool visible, bool animated, bool restart) {
    if (animated) {
        _visibilityAnimation->setVisibleAnimated(this, visible, false, restart);
    } else {
        setVisible(visible);
    }
}

bool MapViewEntry::isDisplayed() const {
    if (!isVisible()) {
        return false;
    }
    return !_parent || _parent->isVisible();
}

double MapViewEntry::alpha() const {
    return _visibilityAnimation->currentValue();
}

void MapViewEntry::setSelected(bool selected) {
    if (isSelectable()) {
        _selected = selected ? 1 : 0;
    }
}

Rect MapViewEntry::frame() {
    if (_needsLayout) {
        _frame = getFrame();
        _needsLayout = 0;
    }
    return _frame;
}
