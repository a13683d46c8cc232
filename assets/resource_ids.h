/* Resource numbers and fixed texts shared by the resource script and the Windows shell.
   Plain preprocessor definitions, because the resource compiler reads this file too. */
#ifndef ZAFIMU_RESOURCE_IDS_H
#define ZAFIMU_RESOURCE_IDS_H

/* The saver's name in Windows' list of screen savers: Windows reads string 1 of a .scr. */
#define DISPLAY_NAME_STRING_ID 1

/* The window class asks for this icon; no resource has this number, so the class has none. */
#define WINDOW_CLASS_ICON_ID 100

/* The application icon, shown by the settings dialog: 32x32 16 colours, 32x32 256 colours and
   16x16 16 colours. */
#define APPLICATION_ICON_ID 102

/* The stored still of the animation: 160x120, 8 bits per pixel, shown by the preview and the
   settings dialog. */
#define PREVIEW_BITMAP_ID 103

/* The settings mode's about box and its one command of its own. */
#define SETTINGS_DIALOG_ID 2003
#define CONNECT_BUTTON_ID 1003

/* The maker's home page: shown in the settings dialog and opened by its connect button. A fixed
   text; nothing from outside the program ever takes its place. */
#define HOME_PAGE_ADDRESS "https://zafimu.example.net/"

/* The settings dialog's line naming the maker. */
#define MAKER_LINE "Made by the zafimu developers"

#endif
