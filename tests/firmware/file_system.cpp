/*
 * Keeps a FAT-like volume as a tree of nodes in memory and serves it through the UEFI file
 * protocols. OpenVolume hands out a handle on the root; Open resolves a path from an existing
 * handle and makes another, and the remaining calls find their volume and node through that
 * handle. Handles share nodes, so a change made through one is seen by the others, and a deleted
 * node lives until its last handle closes. The helpers for tests work on the same tree but skip
 * the protocol's checks of mode, write protection and free space.
 */
#include "tests/firmware/file_system.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace vorn::testfw {
namespace {

namespace mode = efi::file_mode;
namespace attribute = efi::file_attribute;

constexpr uint64_t kFileProtocolRevision = 0x00010000;
constexpr uint64_t kFileSystemRevision = 0x00010000;
constexpr uint64_t kEndOfFile = ~uint64_t{0};
// Bits a caller may set. Directory is left out, since a node's kind is fixed when it is created.
constexpr uint64_t kSettableAttributes =
    attribute::kReadOnly | attribute::kHidden | attribute::kSystem | attribute::kArchive;
// Size of the fixed part only; the name follows it with a varying length, so sizeof would not do.
constexpr size_t kFileInfoHeader = offsetof(efi::FileInfo, fileName);
constexpr size_t kSystemInfoHeader = offsetof(efi::FileSystemInfo, volumeLabel);

// Folds ASCII letters only: 'a' matches 'A', while accented letters must match exactly.
char16_t Fold(char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - u'a' + u'A') : c; }

bool SameName(std::u16string_view a, std::u16string_view b) {
  // The lengths are compared first because std::equal reads as many characters from b as a has.
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) { return Fold(x) == Fold(y); });
}

// FAT forbids these in a name; '\' separates the parts of a path.
bool IsValidPath(std::u16string_view path) {
  // Control characters are refused too. A backslash and an empty string pass, so a caller that
  // wants a single name must check for those itself.
  return std::none_of(path.begin(), path.end(), [](char16_t c) {
    return c < 0x20 || std::u16string_view(u"\"*/:<>?|").find(c) != std::u16string_view::npos;
  });
}

uint64_t Clusters(uint64_t bytes) {
  // Rounds up: 0 bytes take no cluster, 1 byte takes one, and kClusterSize + 1 bytes take two.
  return (bytes + FileSystemVolume::kClusterSize - 1) / FileSystemVolume::kClusterSize;
}

std::vector<std::u16string_view> SplitPath(std::u16string_view path) {
  // Empty parts are dropped, so "\a\\b\" gives "a" and "b", and "\" gives nothing. The parts are
  // views into `path` and must not outlive it.
  std::vector<std::u16string_view> parts;
  size_t start = 0;
  while (start <= path.size()) {
    // Without a further separator find gives npos, which min turns into the end of the path; start
    // then lands one past it and ends the loop.
    const size_t end = std::min(path.find(u'\\', start), path.size());
    if (end > start) parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

std::vector<uint8_t> StringBytes(const std::u16string& text) {
  // Includes the terminating null: "AB" becomes 6 bytes.
  std::vector<uint8_t> bytes((text.size() + 1) * sizeof(char16_t));
  std::memcpy(bytes.data(), text.c_str(), bytes.size());
  return bytes;
}

efi::Status CopyOut(const std::vector<uint8_t>& bytes, uintptr_t* bufferSize, void* buffer) {
  // The size is checked before the pointer, so a caller can pass size 0 with a null buffer to
  // learn how much to allocate.
  if (*bufferSize < bytes.size()) {
    *bufferSize = bytes.size();
    return efi::status::kBufferTooSmall;
  }
  if (buffer == nullptr) return efi::status::kInvalidParameter;
  std::memcpy(buffer, bytes.data(), bytes.size());
  *bufferSize = bytes.size();
  return efi::status::kSuccess;
}

}  // namespace

// A directory owns its children and they point back weakly, so the tree has no ownership cycle.
// The root is the one node made without a parent, which is how deletion and renaming recognise it.
struct FileSystemVolume::Node {
  std::u16string name;
  bool directory = false;
  uint64_t attribute = 0;
  std::vector<uint8_t> data;
  std::vector<std::shared_ptr<Node>> children;
  std::weak_ptr<Node> parent;
  efi::Time created{};
  efi::Time modified{};
  // Set when the node leaves the tree, to tell handles still open on it that the file is gone.
  bool removed = false;

  std::shared_ptr<Node> Child(std::u16string_view wanted) const {
    for (const auto& child : children)
      if (SameName(child->name, wanted)) return child;
    return nullptr;
  }
};

// One open handle. `protocol` must stay the first member, because Of() casts the protocol pointer
// straight back to this struct.
struct FileSystemVolume::OpenFile {
  efi::FileProtocol protocol;
  FileSystemVolume* volume;
  std::shared_ptr<Node> node;
  uint64_t mode;
  // May lie beyond the end of the file: Read then fails, and Write fills the gap with zeros.
  uint64_t position = 0;
  size_t nextEntry = 0;  // for reading a directory
};

FileSystemVolume::FileSystemVolume(std::u16string label, uint64_t capacity, std::function<efi::Time()> clock)
    : label_(std::move(label)), capacity_(capacity), clock_(std::move(clock)), root_(std::make_shared<Node>()) {
  // OpenVolume is static and finds the volume through this pointer, so the volume must stay at its
  // address.
  face_.owner = this;
  face_.protocol.revision = kFileSystemRevision;
  face_.protocol.OpenVolume = OpenVolume;
  root_->directory = true;
  root_->attribute = attribute::kDirectory;
  // The clock is called during construction, so it must already work by then.
  root_->created = root_->modified = clock_();
}

FileSystemVolume::~FileSystemVolume() {
  // Frees the handles that were never closed; their protocol pointers are dead from here on.
  for (OpenFile* file : open_) delete file;
}

// ---- For tests ------------------------------------------------------------------------------------

std::shared_ptr<FileSystemVolume::Node> FileSystemVolume::MakePath(const std::u16string& path, bool directory) {
  auto parts = SplitPath(path);
  auto node = root_;
  for (size_t i = 0; i < parts.size(); ++i) {
    const bool last = i + 1 == parts.size();
    auto next = node->Child(parts[i]);
    // Missing nodes are created on the way and existing ones are kept as they are. For
    // "\EFI\BOOT\a.efi" the first two become directories, and `directory` decides only the last.
    if (next == nullptr) {
      next = std::make_shared<Node>();
      next->name = std::u16string(parts[i]);
      next->directory = !last || directory;
      next->attribute = next->directory ? attribute::kDirectory : attribute::kArchive;
      next->parent = node;
      next->created = next->modified = clock_();
      node->children.push_back(next);
    }
    node = next;
  }
  return node;
}

void FileSystemVolume::WriteFile(const std::u16string& path, const std::vector<uint8_t>& data) {
  // Replaces the whole content without asking for room, so a test can fill the volume past its
  // capacity.
  MakePath(path, false)->data = data;
}

void FileSystemVolume::WriteFile(const std::u16string& path, const std::string& text) {
  WriteFile(path, std::vector<uint8_t>(text.begin(), text.end()));
}

void FileSystemVolume::MakeDirectory(const std::u16string& path) { MakePath(path, true); }

void FileSystemVolume::RemoveFile(const std::u16string& path) {
  const auto node = Resolve(root_, path, false, nullptr);
  const auto parent = node != nullptr ? node->parent.lock() : nullptr;
  // A missing path, the root and a directory that still has entries are left alone without a
  // report.
  if (parent == nullptr || (node->directory && !node->children.empty())) return;
  auto& siblings = parent->children;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), node), siblings.end());
  node->removed = true;
}

std::optional<std::vector<uint8_t>> FileSystemVolume::ReadFile(const std::u16string& path) const {
  const auto node = Resolve(root_, path, false, nullptr);
  // An empty file gives an empty vector, which differs from the nullopt of a missing path or a
  // directory.
  if (node == nullptr || node->directory) return std::nullopt;
  return node->data;
}

bool FileSystemVolume::Exists(const std::u16string& path) const {
  return Resolve(root_, path, false, nullptr) != nullptr;
}

std::vector<std::u16string> FileSystemVolume::List(const std::u16string& path) const {
  std::vector<std::u16string> names;
  const auto node = Resolve(root_, path, false, nullptr);
  // A missing path, a file and an empty directory all give an empty list.
  if (node != nullptr)
    for (const auto& child : node->children) names.push_back(child->name);
  return names;
}

uint64_t FileSystemVolume::UsedBytes() const {
  uint64_t clusters = 0;
  std::vector<const Node*> pending = {root_.get()};
  while (!pending.empty()) {
    const Node* node = pending.back();
    pending.pop_back();
    for (const auto& child : node->children) {
      // A directory costs one cluster however many entries it has. The root is never counted, as
      // only children are, nor are deleted files that a handle keeps alive.
      clusters += child->directory ? 1 : Clusters(child->data.size());
      pending.push_back(child.get());
    }
  }
  return clusters * kClusterSize;
}

bool FileSystemVolume::HasRoomFor(uint64_t oldSize, uint64_t newSize) const {
  // Shrinking, or growing inside the last cluster, is allowed even on an overfull volume. It also
  // keeps the subtraction below from wrapping; growing from 3 to 5 clusters asks for 2 more.
  if (Clusters(newSize) <= Clusters(oldSize)) return true;
  return UsedBytes() + (Clusters(newSize) - Clusters(oldSize)) * kClusterSize <= capacity_;
}

// ---- Paths and handles ----------------------------------------------------------------------------

std::shared_ptr<FileSystemVolume::Node> FileSystemVolume::Resolve(const std::shared_ptr<Node>& base,
                                                                  std::u16string_view path, bool parentOnly,
                                                                  std::u16string* leaf) const {
  // A leading backslash starts at the root whatever the base is.
  auto node = !path.empty() && path.front() == u'\\' ? root_ : base;
  auto parts = SplitPath(path);
  // Leaves the last part unresolved, so that Open can create it: "\EFI\new.txt" returns the node
  // of EFI and puts "new.txt" in `leaf`. In this mode `leaf` must not be null.
  if (parentOnly) {
    *leaf = parts.empty() ? std::u16string() : std::u16string(parts.back());
    if (!parts.empty()) parts.pop_back();
  }
  for (const auto part : parts) {
    // Tested before each step, so a path cannot lead through a file, though it may end at one.
    if (!node->directory) return nullptr;
    if (part == u".") continue;
    if (part == u"..") {
      auto parent = node->parent.lock();
      // At the root, ".." stays at the root.
      node = parent != nullptr ? parent : root_;
      continue;
    }
    node = node->Child(part);
    if (node == nullptr) return nullptr;
  }
  return node;
}

efi::FileProtocol* FileSystemVolume::OpenHandle(std::shared_ptr<Node> node, uint64_t openMode) {
  // Owned by open_ from the insert below until CloseHandle or the volume's destructor deletes it.
  auto* file = new OpenFile{};
  file->protocol = efi::FileProtocol{kFileProtocolRevision, Open,        Close,   Delete,  Read, Write,
                                     GetPosition,           SetPosition, GetInfo, SetInfo, Flush};
  file->volume = this;
  file->node = std::move(node);
  file->mode = openMode;
  open_.insert(file);
  return &file->protocol;
}

void FileSystemVolume::CloseHandle(OpenFile& file) {
  // `file` is a dangling reference after this call, so callers must not touch it again.
  open_.erase(&file);
  delete &file;
}

// `self` must be a handle of this volume type that is still open; the cast checks nothing.
FileSystemVolume::OpenFile& FileSystemVolume::Of(efi::FileProtocol* self) { return *reinterpret_cast<OpenFile*>(self); }

// ---- The protocol ---------------------------------------------------------------------------------

efi::Status EFIAPI FileSystemVolume::OpenVolume(efi::SimpleFileSystemProtocol* self, efi::FileProtocol** root) {
  if (root == nullptr) return efi::status::kInvalidParameter;
  FileSystemVolume& volume = *reinterpret_cast<Face*>(self)->owner;
  if (volume.vanished_) return efi::status::kNoMedia;
  *root = volume.OpenHandle(volume.root_, volume.readOnly_ ? mode::kRead : mode::kRead | mode::kWrite);
  return efi::status::kSuccess;
}

efi::Status EFIAPI FileSystemVolume::Open(efi::FileProtocol* self, efi::FileProtocol** newHandle,
                                          const efi::Char16* fileName, uint64_t openMode, uint64_t attributes) {
  if (newHandle == nullptr || fileName == nullptr) return efi::status::kInvalidParameter;
  OpenFile& file = Of(self);
  FileSystemVolume& volume = *file.volume;
  if (volume.vanished_) return efi::status::kNoMedia;
  // Only read, read-write and read-write-create are valid; create without write is refused.
  if (openMode != mode::kRead && openMode != (mode::kRead | mode::kWrite) &&
      openMode != (mode::kRead | mode::kWrite | mode::kCreate))
    return efi::status::kInvalidParameter;
  const std::u16string_view path(fileName);
  if (!IsValidPath(path)) return efi::status::kInvalidParameter;
  if ((openMode & mode::kWrite) != 0 && volume.readOnly_) return efi::status::kWriteProtected;

  // Relative paths start in the handle's directory or, for a file, in the directory holding it.
  // The root stands in when that parent is gone.
  const auto base = file.node->directory ? file.node : file.node->parent.lock();
  std::u16string leaf;
  const auto parent = volume.Resolve(base != nullptr ? base : volume.root_, path, true, &leaf);
  if (parent == nullptr || !parent->directory) return efi::status::kNotFound;
  // An empty path or "." opens the starting directory itself, and "\" the root. Child() knows only
  // stored names, so these forms are settled here.
  auto target = leaf.empty() || leaf == u"." ? parent
                : leaf == u".."              ? volume.Resolve(parent, u"..", false, nullptr)
                                             : parent->Child(leaf);
  if (target == nullptr) {
    // Create matters only when the target is missing; an existing one is simply opened and
    // `attributes` is ignored.
    if ((openMode & mode::kCreate) == 0) return efi::status::kNotFound;
    const bool directory = (attributes & attribute::kDirectory) != 0;
    // A new directory takes a cluster at once, while an empty file takes none and needs no check.
    if (directory && !volume.HasRoomFor(0, kClusterSize)) return efi::status::kVolumeFull;
    target = std::make_shared<Node>();
    target->name = leaf;
    target->directory = directory;
    target->attribute = (attributes & kSettableAttributes) | (directory ? attribute::kDirectory : 0);
    target->parent = parent;
    target->created = target->modified = volume.clock_();
    parent->children.push_back(target);
  } else if ((openMode & mode::kWrite) != 0 && (target->attribute & attribute::kReadOnly) != 0) {
    // Applies to existing targets only, so a file created read-only can still be written through
    // the handle that created it.
    return efi::status::kAccessDenied;
  }
  *newHandle = volume.OpenHandle(target, openMode);
  return efi::status::kSuccess;
}

efi::Status EFIAPI FileSystemVolume::Close(efi::FileProtocol* self) {
  OpenFile& file = Of(self);
  // Works on a vanished volume too, so handles can still be given back.
  file.volume->CloseHandle(file);
  return efi::status::kSuccess;
}

efi::Status EFIAPI FileSystemVolume::Delete(efi::FileProtocol* self) {
  OpenFile& file = Of(self);
  FileSystemVolume& volume = *file.volume;
  const auto node = file.node;
  const auto parent = node->parent.lock();
  // This is a warning, not an EFI error code, so a caller that tests only for errors does not
  // notice that the file remains.
  efi::Status status = efi::status::kWarnDeleteFailure;
  // The parent test protects the root, and `removed` stops a second handle from deleting the same
  // node again.
  const bool deletable = !volume.vanished_ && !volume.readOnly_ && (file.mode & mode::kWrite) != 0 &&
                         parent != nullptr && !node->removed && (!node->directory || node->children.empty());
  if (deletable) {
    auto& siblings = parent->children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), node), siblings.end());
    node->removed = true;
    status = efi::status::kSuccess;
  }
  volume.CloseHandle(file);  // Delete closes the handle whatever the outcome
  return status;
}

efi::Status EFIAPI FileSystemVolume::Read(efi::FileProtocol* self, uintptr_t* bufferSize, void* buffer) {
  if (bufferSize == nullptr) return efi::status::kInvalidParameter;
  OpenFile& file = Of(self);
  if (file.volume->vanished_) return efi::status::kNoMedia;
  // The node outlives its deletion through this handle, but its data is no longer served.
  if (file.node->removed) return efi::status::kDeviceError;
  if (file.node->directory) {
    // Size 0 with success marks the end of the directory.
    if (file.nextEntry >= file.node->children.size()) {
      *bufferSize = 0;
      return efi::status::kSuccess;
    }
    const efi::Status status = CopyOut(file.volume->InfoOf(*file.node->children[file.nextEntry]), bufferSize, buffer);
    // Moves on only after a successful copy, so a caller told its buffer is too small gets the
    // same entry on the retry.
    if (status == efi::status::kSuccess) ++file.nextEntry;
    return status;
  }
  const auto& data = file.node->data;
  // Exactly at the end is allowed and reads 0 bytes; only a position beyond it is an error.
  if (file.position > data.size()) return efi::status::kDeviceError;
  // Reads what is left: in a 10-byte file at position 8, a 4-byte request returns 2 and leaves the
  // position at 10.
  const size_t count = std::min<uint64_t>(*bufferSize, data.size() - file.position);
  if (count != 0 && buffer == nullptr) return efi::status::kInvalidParameter;
  if (count != 0) std::memcpy(buffer, data.data() + file.position, count);
  file.position += count;
  *bufferSize = count;
  return efi::status::kSuccess;
}

efi::Status EFIAPI FileSystemVolume::Write(efi::FileProtocol* self, uintptr_t* bufferSize, const void* buffer) {
  if (bufferSize == nullptr) return efi::status::kInvalidParameter;
  OpenFile& file = Of(self);
  FileSystemVolume& volume = *file.volume;
  if (volume.vanished_) return efi::status::kNoMedia;
  if (file.node->directory) return efi::status::kUnsupported;
  if (volume.readOnly_) return efi::status::kWriteProtected;
  if ((file.mode & mode::kWrite) == 0 || file.node->removed) return efi::status::kAccessDenied;
  if (*bufferSize != 0 && buffer == nullptr) return efi::status::kInvalidParameter;
  auto& data = file.node->data;
  const uint64_t end = file.position + *bufferSize;
  // Writing inside the file needs no room: 3 bytes at position 4 of a 10-byte file end at 7, so
  // the size stays 10. When room is lacking nothing is written, not even a part.
  if (!volume.HasRoomFor(data.size(), std::max<uint64_t>(data.size(), end))) {
    *bufferSize = 0;
    return efi::status::kVolumeFull;
  }
  // Writing 5 bytes at position 20 of a 10-byte file makes it 25 long, with bytes 10 to 19 zero.
  if (end > data.size()) data.resize(end, 0);
  if (*bufferSize != 0) std::memcpy(data.data() + file.position, buffer, *bufferSize);
  file.position = end;
  file.node->modified = volume.clock_();
  file.node->attribute |= attribute::kArchive;
  return efi::status::kSuccess;
}

efi::Status EFIAPI FileSystemVolume::GetPosition(efi::FileProtocol* self, uint64_t* position) {
  if (position == nullptr) return efi::status::kInvalidParameter;
  OpenFile& file = Of(self);
  if (file.volume->vanished_) return efi::status::kNoMedia;
  if (file.node->directory) return efi::status::kUnsupported;
  *position = file.position;
  return efi::status::kSuccess;
}

efi::Status EFIAPI FileSystemVolume::SetPosition(efi::FileProtocol* self, uint64_t position) {
  OpenFile& file = Of(self);
  if (file.volume->vanished_) return efi::status::kNoMedia;
  if (file.node->directory) {
    // A directory can only be rewound, to read its entries again.
    if (position != 0) return efi::status::kUnsupported;
    // Entries are counted by nextEntry, not by position, so rewinding resets that.
    file.nextEntry = 0;
    return efi::status::kSuccess;
  }
  // The all-ones value means the end of the file. Other positions are stored unclamped, and the
  // file grows only when something is written there.
  file.position = position == kEndOfFile ? file.node->data.size() : position;
  return efi::status::kSuccess;
}

std::vector<uint8_t> FileSystemVolume::InfoOf(const Node& node) const {
  const auto name = StringBytes(node.name);
  std::vector<uint8_t> bytes(kFileInfoHeader + name.size());
  efi::FileInfo header{};
  // Counts the header, the name and its terminator, the same length CopyOut asks the caller for.
  header.size = bytes.size();
  header.fileSize = node.directory ? 0 : node.data.size();
  header.physicalSize = node.directory ? kClusterSize : Clusters(node.data.size()) * kClusterSize;
  header.createTime = node.created;
  // No access time is kept, so the modification time stands in for it.
  header.lastAccessTime = node.modified;
  header.modificationTime = node.modified;
  header.attribute = node.attribute;
  // Copies only the part before the name, which the next line puts directly behind it.
  std::memcpy(bytes.data(), &header, kFileInfoHeader);
  std::memcpy(bytes.data() + kFileInfoHeader, name.data(), name.size());
  return bytes;
}

std::vector<uint8_t> FileSystemVolume::SystemInfo() const {
  const auto label = StringBytes(label_);
  std::vector<uint8_t> bytes(kSystemInfoHeader + label.size());
  efi::FileSystemInfo header{};
  header.size = bytes.size();
  header.readOnly = readOnly_;
  header.volumeSize = capacity_;
  // Tests can overfill the volume; the min makes free space 0 then, where a plain subtraction
  // would wrap to a huge number.
  header.freeSpace = capacity_ - std::min(capacity_, UsedBytes());
  header.blockSize = kClusterSize;
  std::memcpy(bytes.data(), &header, kSystemInfoHeader);
  std::memcpy(bytes.data() + kSystemInfoHeader, label.data(), label.size());
  return bytes;
}

efi::Status EFIAPI FileSystemVolume::GetInfo(efi::FileProtocol* self, const efi::Guid* informationType,
                                             uintptr_t* bufferSize, void* buffer) {
  if (informationType == nullptr || bufferSize == nullptr) return efi::status::kInvalidParameter;
  OpenFile& file = Of(self);
  FileSystemVolume& volume = *file.volume;
  if (volume.vanished_) return efi::status::kNoMedia;
  // The file info describes the handle's own node; the two types below describe the volume,
  // whichever file the handle is on.
  if (*informationType == efi::kFileInfoGuid) return CopyOut(volume.InfoOf(*file.node), bufferSize, buffer);
  if (*informationType == efi::kFileSystemInfoGuid) return CopyOut(volume.SystemInfo(), bufferSize, buffer);
  if (*informationType == efi::kFileSystemVolumeLabelGuid)
    return CopyOut(StringBytes(volume.label_), bufferSize, buffer);
  return efi::status::kUnsupported;
}

// Makes every check before the first change, so a refused call leaves the node as it was. `size`
// must cover the header and one character, which SetInfo ensures, or the subtraction below would
// wrap.
efi::Status FileSystemVolume::SetFileInfo(OpenFile& file, const efi::FileInfo& info, size_t size) {
  Node& node = *file.node;
  const auto* name = reinterpret_cast<const char16_t*>(reinterpret_cast<const uint8_t*>(&info) + kFileInfoHeader);
  const size_t maximum = (size - kFileInfoHeader) / sizeof(char16_t);
  const size_t length = std::find(name, name + maximum, u'\0') - name;
  // The terminator must lie inside the caller's buffer; with 8 bytes of name, one of the 4
  // characters has to be null.
  if (length == maximum) return efi::status::kInvalidParameter;
  const std::u16string_view newName(name, length);
  if (((info.attribute & attribute::kDirectory) != 0) != node.directory) return efi::status::kAccessDenied;
  // An unchanged name skips these checks, which lets the root, with no parent and an empty name,
  // still have its attributes set.
  if (newName != node.name) {
    const auto parent = node.parent.lock();
    if (parent == nullptr || newName.empty() || !IsValidPath(newName) || newName.find(u'\\') != newName.npos)
      return efi::status::kAccessDenied;
    const auto existing = parent->Child(newName);
    // Finding the node itself is fine: renaming "readme" to "README" matches its own entry.
    if (existing != nullptr && existing.get() != &node) return efi::status::kAccessDenied;
  }
  if (!node.directory && info.fileSize != node.data.size()) {
    if (!HasRoomFor(node.data.size(), info.fileSize)) return efi::status::kVolumeFull;
    node.data.resize(info.fileSize, 0);
    // Pulls back this handle only; another one on the same file may now stand past the end.
    file.position = std::min<uint64_t>(file.position, info.fileSize);
  }
  node.name = std::u16string(newName);
  node.attribute = (info.attribute & kSettableAttributes) | (node.directory ? attribute::kDirectory : 0);
  // A zero year leaves the modification time alone.
  if (info.modificationTime.year != 0) node.modified = info.modificationTime;
  return efi::status::kSuccess;
}

efi::Status EFIAPI FileSystemVolume::SetInfo(efi::FileProtocol* self, const efi::Guid* informationType,
                                             uintptr_t bufferSize, const void* buffer) {
  if (informationType == nullptr || buffer == nullptr) return efi::status::kInvalidParameter;
  OpenFile& file = Of(self);
  FileSystemVolume& volume = *file.volume;
  if (volume.vanished_) return efi::status::kNoMedia;
  if (volume.readOnly_) return efi::status::kWriteProtected;
  if (*informationType == efi::kFileInfoGuid) {
    // Checked before the buffer is treated as a FileInfo: it needs the fixed part and at least a
    // terminator.
    if (bufferSize < kFileInfoHeader + sizeof(char16_t)) return efi::status::kBadBufferSize;
    if ((file.mode & mode::kWrite) == 0) return efi::status::kAccessDenied;
    return volume.SetFileInfo(file, *static_cast<const efi::FileInfo*>(buffer), bufferSize);
  }
  const bool systemInfo = *informationType == efi::kFileSystemInfoGuid;
  if (systemInfo || *informationType == efi::kFileSystemVolumeLabelGuid) {
    // Both types change only the label, which sits behind the header in one and at the start of
    // the buffer in the other. The header's other fields are ignored.
    const size_t offset = systemInfo ? kSystemInfoHeader : 0;
    if (bufferSize < offset + sizeof(char16_t)) return efi::status::kBadBufferSize;
    const auto* label = reinterpret_cast<const char16_t*>(static_cast<const uint8_t*>(buffer) + offset);
    const size_t maximum = (bufferSize - offset) / sizeof(char16_t);
    const size_t length = std::find(label, label + maximum, u'\0') - label;
    if (length == maximum) return efi::status::kBadBufferSize;
    volume.label_.assign(label, length);
    return efi::status::kSuccess;
  }
  return efi::status::kUnsupported;
}

efi::Status EFIAPI FileSystemVolume::Flush(efi::FileProtocol* self) {
  OpenFile& file = Of(self);
  if (file.volume->vanished_) return efi::status::kNoMedia;
  if ((file.mode & mode::kWrite) == 0) return efi::status::kAccessDenied;
  // Writes go straight into the node, so there is nothing left to push out.
  return efi::status::kSuccess;
}

}  // namespace vorn::testfw
