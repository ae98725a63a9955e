#pragma once
// Asks for the permission a picker source needs and answers on the main run loop with exactly
// one of the two handlers, or with none while the user has not decided.

#include "services/ImagePickerController.h"

#include <functional>

using PermissionHandler = std::function<void()>;

// Library and saved photos: authorised or limited access runs `success` (limited access still
// lets the user pick from what was shared); restricted or denied runs `failure`. Camera: an
// undecided status asks the user first. Either handler may be empty. Any other source fails the
// assertion "Permission type not found".
void obtainPermissionForMediaSourceType(ImagePickerSourceType source, PermissionHandler success,
                                        PermissionHandler failure);
