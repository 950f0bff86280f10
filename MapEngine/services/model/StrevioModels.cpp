/*
 * Gives back the texts and child objects held by the panorama answers.
 */
#include "services/model/StrevioModels.h"

#include "foundation/core/BasicString.h"

StrevioSpot::~StrevioSpot() {
    releaseAndClear(_id);
    releaseAndClear(_streetName);
    releaseAndClear(_streetNo);
    releaseAndClear(_streetType);
}

StrevioPointEntry::~StrevioPointEntry() {
    releaseAndClear(_name);
}

// The photograph's own texts go first, then its references to the linked spots; a new text field
// must be added to the array to be released.
StrevioStreet::~StrevioStreet() {
    BasicString** texts[] = {&_address,    &_date,     &_id,         &_imgPath,
                             &_streetName, &_streetNo, &_streetType, &_version};
    for (BasicString** text : texts) {
        releaseAndClear(*text);
    }
    releaseAll(_spots);
}

StrevioStreets::~StrevioStreets() {
    releaseAndClear(_imgUrl);
    releaseAll(_streets);
}
