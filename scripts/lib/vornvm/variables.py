"""The GUIDs of the board's and the setup driver's variables and form sets that the tests and
`scripts/run` name, each written once here (the firmware's own definitions are in
platform/uefi/setup_variables.h and board/board_settings.h)."""

import uuid

# "Setup", the platform's setup variable, and the board's fan variables beside it.
SETUP_VARIABLE = uuid.UUID("EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9")
# "ZOLWVKSetup", the engine's own variable: the setup passwords and the quiet-boot mode.
ENGINE_VARIABLE = uuid.UUID("C811FA38-42C8-4579-A9BB-60E94EDDFB34")
# The board's form set, as the trace names it.
BOARD_FORM_SET = uuid.UUID("7B59104A-C00D-4158-87FF-F04D6396A915")
# "EnterJxUpdate": the next start opens the flash update.
UPDATE_REQUEST = uuid.UUID("96569704-FCF8-4D11-9972-95C0E1FF65B7")
# The setup's own records: "Pinned", "CheckFavDelAll", "BiosEventLog", "FTMActiveFlag".
SETUP_RECORDS = uuid.UUID("4034591C-48EA-4CDC-864F-E7CB61CFD0F2")
# "VornFlashPart", the board's simulated flash part.
FLASH_PART = uuid.UUID("5C1E9A47-2B6D-4F30-8A95-1D7E63C204B9")
# The board's test-only popup trials ("VornPopupTrial", "VornSetupPopupTrial").
POPUP_TRIAL = uuid.UUID("6F1D3B52-8C4E-4A7B-9E21-5D3A7C10B468")
