// The USB features' part of the front end's links: the flash utility and screen capture.
#pragma once

namespace vorn::driver {

void UsbLinksInstall();

}  // namespace vorn::driver
