#include "map/camera/ViewConfiguration.h"

ViewConfiguration* ViewConfiguration::instance() {
    static ViewConfiguration* shared = new ViewConfiguration();
    return shared;
}
