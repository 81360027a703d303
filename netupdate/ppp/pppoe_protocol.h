// The four PPPoE operations of VornPppoeProtocol, put into the client's interface record.
#pragma once

namespace vorn::ppp {

// Fills PPPOEInit, Discovery, Session and PPPOE_Stop; call before the client is installed.
void EnablePppoeClient();

}  // namespace vorn::ppp
