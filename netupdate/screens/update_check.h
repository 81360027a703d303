// What the internet update decides apart from its page: whether the firmware's network stack is
// on (and switching it on with a restart), which server and index this board asks, whether the
// index offers a newer firmware and where the offered file lies, and which message each way of
// ending shows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "netupdate/client/update_index.h"
#include "platform/uefi/protocols/hii.h"

namespace vorn::net {

// The running firmware's version as the index numbers versions: "40" followed by "23".
inline constexpr uint64_t kRunningFirmwareVersion = 4023;
inline constexpr std::string_view kIndexBoardModel = "TARNE-B100Q-L";
// The offered file's path on the server holds at most this many characters.
inline constexpr size_t kServerPathLimit = 99;

// "FTMActiveFlag": missing or 1 selects update server A and its folder, anything else server B.
enum class UpdateServer : uint8_t { A, B };
UpdateServer SelectedUpdateServer();
std::string_view UpdateServerHost(UpdateServer server);
std::string UpdateIndexPath(UpdateServer server);

// The server path of the newest entry when it is newer than the running firmware: the entry's
// folder and name with "/" for every "\". Nothing for an entry that is not newer, is incomplete,
// too long, or holds anything but printable ASCII (it would reach the request line).
std::optional<std::string> OfferedServerPath(const IndexEntry& newest);

// How the update ended, as the result group shows it.
enum class UpdateStop : uint8_t {
  NoLink = 0,          // the link never came up
  LinkFailed = 1,      // the link came up part of the way; it is taken down
  IndexMissing = 2,    // the index could not be fetched; the link is taken down
  DownloadFailed = 3,  // the archive could not be fetched; the link is taken down
  UpToDate = 4,        // no newer version; the link stays up
};
struct StopMessage {
  efi::StringId title;
  efi::StringId text;
  bool takesLinkDown;
};
StopMessage StopMessageOf(UpdateStop stop);

// Whether the network stack is on. When it is off, `ask` is asked whether to switch it on; Yes
// writes the switch (only into variables read whole), asks the next start to open the update
// utility, and restarts the machine, which does not come back. False when the user declines or
// the switch cannot be written.
using EnableQuestion = bool (*)();
bool EnableNetworkStack(EnableQuestion ask);
// The same with the update's own question in a Yes/No box (the utility's method page and the
// network page call this one).
bool EnableNetworkStackAsked();

}  // namespace vorn::net
