#pragma once
// The career banner of the head-up display: the camera rig fills and shows
// it at a career run's first stop. Data only.

#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/media/ui.h"

namespace vk {

class CareerScenario : public Component {
    VK_COMPONENT(CareerScenario)
public:
    static void describe(Fields<CareerScenario>& f) {
        f.field("careerImage", &CareerScenario::careerImage)
            .field("bg", &CareerScenario::bg)
            .field("careerText", &CareerScenario::careerText)
            .field("careerObject", &CareerScenario::careerObject);
    }
    Ref<UiImage> careerImage;
    Ref<UiImage> bg;
    Ref<Text> careerText;
    Ref<GameObject> careerObject;  // the whole banner, shown and hidden
};

}  // namespace vk
