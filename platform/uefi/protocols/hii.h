// The HII protocols: the package database, strings, fonts, configuration routing and drivers'
// Config Access, with the package headers that travel between them.
#pragma once

#include "platform/uefi/base.h"
#include "platform/uefi/protocols/device_path.h"
#include "platform/uefi/protocols/graphics_output.h"

namespace efi {

using HiiHandle = void*;
using StringId = uint16_t;
using QuestionId = uint16_t;
using FormId = uint16_t;
using VarStoreId = uint16_t;
using DefaultId = uint16_t;

inline constexpr Guid kHiiDatabaseProtocolGuid = {
    0xEF9FC172, 0xA1B2, 0x4693, {0xB3, 0x27, 0x6D, 0x32, 0xFC, 0x41, 0x60, 0x42}};
inline constexpr Guid kHiiStringProtocolGuid = {
    0x0FD96974, 0x23AA, 0x4CDC, {0xB9, 0xCB, 0x98, 0xD1, 0x77, 0x50, 0x32, 0x2A}};
inline constexpr Guid kHiiFontProtocolGuid = {
    0xE9CA4775, 0x8657, 0x47FC, {0x97, 0xE7, 0x7E, 0xD6, 0x5A, 0x08, 0x43, 0x24}};
inline constexpr Guid kHiiImageProtocolGuid = {
    0x31A6406A, 0x6BDF, 0x4E46, {0xB2, 0xA2, 0xEB, 0xAA, 0x89, 0xC4, 0x09, 0x20}};
inline constexpr Guid kHiiConfigRoutingProtocolGuid = {
    0x587E72D7, 0xCC50, 0x4F79, {0x82, 0x09, 0xCA, 0x29, 0x1F, 0xC1, 0xA1, 0x0F}};
inline constexpr Guid kHiiConfigAccessProtocolGuid = {
    0x330D4706, 0xF2A0, 0x4E4F, {0xA3, 0x69, 0xB6, 0x6F, 0xA8, 0xD5, 0x43, 0x85}};
inline constexpr Guid kHiiPackageListProtocolGuid = {
    0x6A1EE763, 0xD47A, 0x43B4, {0xAA, 0xBE, 0xEF, 0x1D, 0xE2, 0xAB, 0x56, 0xFC}};
inline constexpr Guid kFormBrowser2ProtocolGuid = {
    0xB9D4C360, 0xBCFB, 0x4F9B, {0x92, 0x98, 0x53, 0xC1, 0x36, 0x98, 0x22, 0x58}};

// ---- Packages -------------------------------------------------------------------------------

struct HiiPackageListHeader {
  Guid packageListGuid;
  uint32_t packageLength;
};
static_assert(sizeof(HiiPackageListHeader) == 20);

// 24-bit length, then the type.
struct HiiPackageHeader {
  uint32_t lengthAndType;
  constexpr uint32_t Length() const { return lengthAndType & 0xFFFFFF; }
  constexpr uint8_t Type() const { return uint8_t(lengthAndType >> 24); }
};
static_assert(sizeof(HiiPackageHeader) == 4);

constexpr uint32_t PackageHeaderWord(uint32_t length, uint8_t type) {
  return (length & 0xFFFFFF) | (uint32_t(type) << 24);
}

// A GUID package: its header, then the GUID that names what follows.
struct HiiGuidPackageHeader {
  HiiPackageHeader header;
  Guid guid;
};
static_assert(sizeof(HiiGuidPackageHeader) == 20);

namespace package_type {
inline constexpr uint8_t kAll = 0x00;
inline constexpr uint8_t kGuid = 0x01;
inline constexpr uint8_t kForms = 0x02;
inline constexpr uint8_t kStrings = 0x04;
inline constexpr uint8_t kFonts = 0x05;
inline constexpr uint8_t kImages = 0x06;
inline constexpr uint8_t kSimpleFonts = 0x07;
inline constexpr uint8_t kDevicePath = 0x08;
inline constexpr uint8_t kKeyboardLayout = 0x09;
inline constexpr uint8_t kAnimations = 0x0A;
inline constexpr uint8_t kEnd = 0xDF;
}  // namespace package_type

// A string package: header, then language-tagged string blocks (SIBT_*). Packed: the language
// name ends the fixed part at byte 46 and the language code follows at once.
struct __attribute__((packed)) HiiStringPackageHeader {
  HiiPackageHeader header;
  uint32_t headerSize;
  uint32_t stringInfoOffset;
  Char16 languageWindow[16];
  StringId languageName;
  // char language[]: ASCII, null-terminated
};
static_assert(sizeof(HiiStringPackageHeader) == 46);

namespace string_block {
inline constexpr uint8_t kEnd = 0x00;
inline constexpr uint8_t kStringScsu = 0x10;
inline constexpr uint8_t kStringScsuFont = 0x11;
inline constexpr uint8_t kStringsScsu = 0x12;
inline constexpr uint8_t kStringsScsuFont = 0x13;
inline constexpr uint8_t kStringUcs2 = 0x14;
inline constexpr uint8_t kStringUcs2Font = 0x15;
inline constexpr uint8_t kStringsUcs2 = 0x16;
inline constexpr uint8_t kStringsUcs2Font = 0x17;
inline constexpr uint8_t kDuplicate = 0x20;
inline constexpr uint8_t kSkip2 = 0x21;
inline constexpr uint8_t kSkip1 = 0x22;
inline constexpr uint8_t kExt1 = 0x30;
inline constexpr uint8_t kExt2 = 0x31;
inline constexpr uint8_t kExt4 = 0x32;
inline constexpr uint8_t kFont = 0x40;  // the kind of an EXT2 block that defines a font id
}  // namespace string_block

// ---- HII Database ---------------------------------------------------------------------------

using HiiDatabaseNotifyType = uintptr_t;
namespace hii_notify {
inline constexpr HiiDatabaseNotifyType kNewPack = 0x01;
inline constexpr HiiDatabaseNotifyType kRemovePack = 0x02;
inline constexpr HiiDatabaseNotifyType kExportPack = 0x04;
inline constexpr HiiDatabaseNotifyType kAddPack = 0x08;
}  // namespace hii_notify

using HiiDatabaseNotify = Status EFIAPI (*)(uint8_t packageType, const Guid* packageGuid,
                                            const HiiPackageHeader* package, HiiHandle handle,
                                            HiiDatabaseNotifyType notifyType);

struct HiiDatabaseProtocol {
  Status EFIAPI (*NewPackageList)(const HiiDatabaseProtocol* self, const HiiPackageListHeader* packageList,
                                  Handle driverHandle, HiiHandle* handle);
  Status EFIAPI (*RemovePackageList)(const HiiDatabaseProtocol* self, HiiHandle handle);
  Status EFIAPI (*UpdatePackageList)(const HiiDatabaseProtocol* self, HiiHandle handle,
                                     const HiiPackageListHeader* packageList);
  Status EFIAPI (*ListPackageLists)(const HiiDatabaseProtocol* self, uint8_t packageType, const Guid* packageGuid,
                                    uintptr_t* handleBufferLength, HiiHandle* handles);
  Status EFIAPI (*ExportPackageLists)(const HiiDatabaseProtocol* self, HiiHandle handle, uintptr_t* bufferSize,
                                      HiiPackageListHeader* buffer);
  Status EFIAPI (*RegisterPackageNotify)(const HiiDatabaseProtocol* self, uint8_t packageType, const Guid* packageGuid,
                                         HiiDatabaseNotify notify, HiiDatabaseNotifyType notifyType,
                                         Handle* notifyHandle);
  Status EFIAPI (*UnregisterPackageNotify)(const HiiDatabaseProtocol* self, Handle notificationHandle);
  Status EFIAPI (*FindKeyboardLayouts)(const HiiDatabaseProtocol* self, uint16_t* keyGuidBufferLength,
                                       Guid* keyGuidBuffer);
  Status EFIAPI (*GetKeyboardLayout)(const HiiDatabaseProtocol* self, const Guid* keyGuid,
                                     uint16_t* keyboardLayoutLength, void* keyboardLayout);
  Status EFIAPI (*SetKeyboardLayout)(const HiiDatabaseProtocol* self, const Guid* keyGuid);
  Status EFIAPI (*GetPackageListHandle)(const HiiDatabaseProtocol* self, HiiHandle packageListHandle,
                                        Handle* driverHandle);
};
static_assert(sizeof(HiiDatabaseProtocol) == 11 * sizeof(void*));

// ---- HII String -----------------------------------------------------------------------------

struct FontInfo;

struct HiiStringProtocol {
  Status EFIAPI (*NewString)(const HiiStringProtocol* self, HiiHandle packageList, StringId* stringId,
                             const char* language, const Char16* languageName, const Char16* string,
                             const FontInfo* stringFontInfo);
  Status EFIAPI (*GetString)(const HiiStringProtocol* self, const char* language, HiiHandle packageList,
                             StringId stringId, Char16* string, uintptr_t* stringSize, FontInfo** stringFontInfo);
  Status EFIAPI (*SetString)(const HiiStringProtocol* self, HiiHandle packageList, StringId stringId,
                             const char* language, const Char16* string, const FontInfo* stringFontInfo);
  Status EFIAPI (*GetLanguages)(const HiiStringProtocol* self, HiiHandle packageList, char* languages,
                                uintptr_t* languagesSize);
  Status EFIAPI (*GetSecondaryLanguages)(const HiiStringProtocol* self, HiiHandle packageList,
                                         const char* primaryLanguage, char* secondaryLanguages,
                                         uintptr_t* secondaryLanguagesSize);
};
static_assert(sizeof(HiiStringProtocol) == 5 * sizeof(void*));

// ---- HII Font -------------------------------------------------------------------------------

// The name runs on past the declared array, null-terminated.
struct FontInfo {
  uint32_t fontStyle;
  uint16_t fontSize;
  Char16 fontName[1];
};
static_assert(offsetof(FontInfo, fontName) == 6 && sizeof(FontInfo) == 8);

namespace font_style {
inline constexpr uint32_t kNormal = 0x00000000;
inline constexpr uint32_t kBold = 0x00000001;
inline constexpr uint32_t kItalic = 0x00000002;
inline constexpr uint32_t kEmboss = 0x00010000;
inline constexpr uint32_t kOutline = 0x00020000;
inline constexpr uint32_t kShadow = 0x00040000;
inline constexpr uint32_t kUnderline = 0x00080000;
inline constexpr uint32_t kDoubleUnderline = 0x00100000;
}  // namespace font_style

// Which fields of a FontDisplayInfo a caller leaves to the system font.
namespace font_info_mask {
inline constexpr uint32_t kSysFont = 0x00000001;
inline constexpr uint32_t kSysSize = 0x00000002;
inline constexpr uint32_t kSysStyle = 0x00000004;
inline constexpr uint32_t kSysForeColor = 0x00000010;
inline constexpr uint32_t kSysBackColor = 0x00000020;
inline constexpr uint32_t kResize = 0x00001000;
inline constexpr uint32_t kRestyle = 0x00002000;
inline constexpr uint32_t kAnyFont = 0x00010000;
inline constexpr uint32_t kAnySize = 0x00020000;
inline constexpr uint32_t kAnyStyle = 0x00040000;
}  // namespace font_info_mask

struct FontDisplayInfo {
  BltPixel foregroundColor;
  BltPixel backgroundColor;
  uint32_t fontInfoMask;
  FontInfo fontInfo;
};
static_assert(offsetof(FontDisplayInfo, fontInfo) == 12 && sizeof(FontDisplayInfo) == 20);

struct ImageOutput {
  uint16_t width;
  uint16_t height;
  union {
    BltPixel* bitmap;
    GraphicsOutputProtocol* screen;
  } image;
};
static_assert(offsetof(ImageOutput, image) == 8 && sizeof(ImageOutput) == 16);

struct RowInfo {
  uintptr_t startIndex;
  uintptr_t endIndex;
  uintptr_t lineHeight;
  uintptr_t lineWidth;
  uintptr_t baselineOffset;
};
static_assert(sizeof(RowInfo) == 40);

using HiiFontHandle = void*;

namespace hii_out_flag {
inline constexpr uint32_t kClipping = 0x01;
inline constexpr uint32_t kWrap = 0x02;
inline constexpr uint32_t kClipCleanY = 0x04;
inline constexpr uint32_t kClipCleanX = 0x08;
inline constexpr uint32_t kTransparent = 0x10;
inline constexpr uint32_t kIgnoreIfNoGlyph = 0x20;
inline constexpr uint32_t kIgnoreLineBreak = 0x40;
inline constexpr uint32_t kDirectToScreen = 0x80;
}  // namespace hii_out_flag

struct HiiFontProtocol {
  Status EFIAPI (*StringToImage)(const HiiFontProtocol* self, uint32_t flags, const Char16* string,
                                 const FontDisplayInfo* stringInfo, ImageOutput** blt, uintptr_t bltX, uintptr_t bltY,
                                 RowInfo** rowInfoArray, uintptr_t* rowInfoArraySize, uintptr_t* columnInfoArray);
  Status EFIAPI (*StringIdToImage)(const HiiFontProtocol* self, uint32_t flags, HiiHandle packageList,
                                   StringId stringId, const char* language, const FontDisplayInfo* stringInfo,
                                   ImageOutput** blt, uintptr_t bltX, uintptr_t bltY, RowInfo** rowInfoArray,
                                   uintptr_t* rowInfoArraySize, uintptr_t* columnInfoArray);
  Status EFIAPI (*GetGlyph)(const HiiFontProtocol* self, Char16 character, const FontDisplayInfo* stringInfo,
                            ImageOutput** blt, uintptr_t* baseline);
  Status EFIAPI (*GetFontInfo)(const HiiFontProtocol* self, HiiFontHandle* fontHandle,
                               const FontDisplayInfo* stringInfoIn, FontDisplayInfo** stringInfoOut,
                               const Char16* string);
};
static_assert(sizeof(HiiFontProtocol) == 4 * sizeof(void*));

// ---- Configuration ----------------------------------------------------------------------------

using ConfigString = Char16*;

struct HiiConfigRoutingProtocol {
  Status EFIAPI (*ExtractConfig)(const HiiConfigRoutingProtocol* self, const Char16* request, Char16** progress,
                                 Char16** results);
  Status EFIAPI (*ExportConfig)(const HiiConfigRoutingProtocol* self, Char16** results);
  Status EFIAPI (*RouteConfig)(const HiiConfigRoutingProtocol* self, const Char16* configuration, Char16** progress);
  Status EFIAPI (*BlockToConfig)(const HiiConfigRoutingProtocol* self, const Char16* configRequest,
                                 const uint8_t* block, uintptr_t blockSize, Char16** config, Char16** progress);
  Status EFIAPI (*ConfigToBlock)(const HiiConfigRoutingProtocol* self, const Char16* configResp, uint8_t* block,
                                 uintptr_t* blockSize, Char16** progress);
  Status EFIAPI (*GetAltConfig)(const HiiConfigRoutingProtocol* self, const Char16* configResp, const Guid* guid,
                                const Char16* name, const DevicePathProtocol* devicePath, const uint16_t* altCfgId,
                                Char16** altCfgResp);
};
static_assert(sizeof(HiiConfigRoutingProtocol) == 6 * sizeof(void*));

using BrowserAction = uintptr_t;
namespace browser_action {
inline constexpr BrowserAction kChanging = 0;
inline constexpr BrowserAction kChanged = 1;
inline constexpr BrowserAction kRetrieve = 2;
inline constexpr BrowserAction kFormOpen = 3;
inline constexpr BrowserAction kFormClose = 4;
inline constexpr BrowserAction kSubmitted = 5;
inline constexpr BrowserAction kDefaultStandard = 0x1000;
inline constexpr BrowserAction kDefaultManufacturing = 0x1001;
}  // namespace browser_action

using BrowserActionRequest = uintptr_t;
namespace browser_request {
inline constexpr BrowserActionRequest kNone = 0;
inline constexpr BrowserActionRequest kReset = 1;
inline constexpr BrowserActionRequest kSubmit = 2;
inline constexpr BrowserActionRequest kExit = 3;
inline constexpr BrowserActionRequest kFormSubmitExit = 4;
inline constexpr BrowserActionRequest kFormDiscardExit = 5;
inline constexpr BrowserActionRequest kFormApply = 6;
inline constexpr BrowserActionRequest kFormDiscard = 7;
inline constexpr BrowserActionRequest kReconnect = 8;
inline constexpr BrowserActionRequest kQuestionApply = 9;
}  // namespace browser_request

// The value of a question as IFR and Config Access exchange it.
struct HiiTime {
  uint8_t hour, minute, second;
};
struct HiiDate {
  uint16_t year;
  uint8_t month, day;
};
// Packed, as IFR lays values out: the GUID of a reference sits at byte 4 without padding after it.
struct __attribute__((packed)) HiiRef {
  QuestionId questionId;
  FormId formId;
  Guid formSetGuid;
  StringId devicePath;
};
union __attribute__((packed)) IfrTypeValue {
  uint8_t u8;
  uint16_t u16;
  uint32_t u32;
  uint64_t u64;
  Boolean b;
  HiiTime time;
  HiiDate date;
  StringId string;
  HiiRef ref;
};
static_assert(sizeof(IfrTypeValue) == 22);

struct HiiConfigAccessProtocol {
  Status EFIAPI (*ExtractConfig)(const HiiConfigAccessProtocol* self, const Char16* request, Char16** progress,
                                 Char16** results);
  Status EFIAPI (*RouteConfig)(const HiiConfigAccessProtocol* self, const Char16* configuration, Char16** progress);
  Status EFIAPI (*Callback)(const HiiConfigAccessProtocol* self, BrowserAction action, QuestionId questionId,
                            uint8_t type, IfrTypeValue* value, BrowserActionRequest* actionRequest);
};
static_assert(sizeof(HiiConfigAccessProtocol) == 3 * sizeof(void*));

// ---- Form Browser2 ----------------------------------------------------------------------------

struct ScreenDescriptor {
  uintptr_t leftColumn;
  uintptr_t rightColumn;
  uintptr_t topRow;
  uintptr_t bottomRow;
};

struct FormBrowser2Protocol {
  Status EFIAPI (*SendForm)(const FormBrowser2Protocol* self, HiiHandle* handles, uintptr_t handleCount,
                            const Guid* formSetGuid, FormId formId, const ScreenDescriptor* screenDimensions,
                            BrowserActionRequest* actionRequest);
  Status EFIAPI (*BrowserCallback)(const FormBrowser2Protocol* self, uintptr_t* resultsDataSize, Char16* resultsData,
                                   Boolean retrieveData, const Guid* variableGuid, const Char16* variableName);
};

}  // namespace efi
