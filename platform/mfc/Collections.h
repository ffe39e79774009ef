// The framework's collection classes: arrays, lists and maps (see the three headers).
#pragma once

#include "platform/mfc/CollectionsArray.h"
#include "platform/mfc/CollectionsList.h"
#include "platform/mfc/CollectionsMap.h"
