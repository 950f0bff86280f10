#include "map/anim/AnimationPresets.h"

#include "map/anim/Easing.h"

namespace {

void addTransform(Animation* animation, int32_t kind, std::initializer_list<int32_t> components) {
    AnimationTransform* transform = new AnimationTransform(kind);
    for (int32_t c : components) {
        transform->setComponent(c, true);
    }
    animation->transforms()->add(transform);
    transform->release();
}

SpringAnimation* createSpring() {
    SpringAnimation* spring = new SpringAnimation();
    spring->setSubSteps(3);
    spring->setMass(0.4);
    spring->setDamping(4.0);
    spring->setFinishMode(kFinishModeKeep);
    return spring;
}

} // namespace

ApproachAnimation* createApproachAnimation(double rate) {
    ApproachAnimation* animation = new ApproachAnimation();
    animation->setRate(rate);
    return animation;
}

SpringAnimation* createScaleSpring() {
    SpringAnimation* spring = createSpring();
    addTransform(spring, kTransformScale, {0, 1});
    return spring;
}

SpringAnimation* createScaleSpringFromTo(double from, double to) {
    SpringAnimation* spring = createScaleSpring();
    spring->setFrom(from);
    spring->setTo(to);
    spring->setFinishMode(kFinishModeKeep);
    return spring;
}

SpringAnimation* createJumpSpring(double from, double to) {
    SpringAnimation* spring = createSpring();
    spring->setFrom(from);
    spring->setTo(to);
    addTransform(spring, kTransformTranslate, {2});
    return spring;
}

TimedValueAnimation* createTimedJump(double duration) {
    TimedValueAnimation* animation = new TimedValueAnimation();
    animation->setDuration(duration);
    animation->setListener(defaultEasing());
    addTransform(animation, kTransformTranslate, {2});
    return animation;
}
