// End-to-end test of the settings mode under Wine: dialog 2003 and the other resources as stored
// in zafimu.scr, the live dialog (caption, controls, owner), how it ends, and the connect button.
// Usage: settings_test.exe PATH_TO_ZAFIMU_SCR PATH_TO_URL_RECORDER_LOG [CODE_PAGE [SCREENSHOT.bmp]]
// CODE_PAGE is the system code page the run must have; the screenshot shows the dialog.
#include "saver_ui_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <fstream>

#include "assets/resource_ids.h"
#include "zafimu_version.h"

namespace {

// Two levels so that a macro argument is expanded first: WIDE(HOME_PAGE_ADDRESS) pastes L onto the
// macro's string literal, while WIDE_TEXT(HOME_PAGE_ADDRESS) alone would paste it onto the macro's
// name.
#define WIDE_TEXT(text) L##text
#define WIDE(text) WIDE_TEXT(text)

// Every resource here is looked up in this language only. A copy in any other language is not
// found.
constexpr WORD japanese = MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT);
constexpr DWORD saver_start_timeout_ms = 15000;
constexpr DWORD saver_exit_timeout_ms = 10000;
// Ordinals a dialog template uses for the Button and Static classes. ResourceReader::name()
// renders them as "#128" and "#130".
constexpr WORD button_class = 0x0080;
constexpr WORD static_class = 0x0082;

// "ヌフェル・", ending in the katakana middle dot.
constexpr wchar_t expected_caption[] = L"\u30CC\u30D5\u30A7\u30EB\u30FB";
// "ＭＳ ゴシック": full-width M and S, an ordinary blank, then the katakana word.
constexpr wchar_t expected_font[] = L"\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF";

// One entry per control, in template order. The live check walks the child windows in their own
// order against the same table, so both orders must match it.
struct ExpectedControl {
    WORD class_ordinal;
    const wchar_t* class_name;
    int id;
    // Null marks a picture. Its template text is then the ordinal of `image_id`, and the live
    // check asks the control for its image instead of its text.
    const wchar_t* text; // null for the two pictures
    WORD image_id;       // resource shown by a picture control
    // Template units, compared only against the template, never against the live window.
    short x, y, width, height;
    DWORD style;
    // Compared exactly in the template. In the live dialog, bits the system adds are allowed.
    DWORD extended_style;
};

const ExpectedControl expected_controls[] = {
    {button_class, L"Button", IDOK, L"OK", 0, 126, 123, 46, 14, 0x50010001, 0},
    {static_class, L"Static", -1, nullptr, PREVIEW_BITMAP_ID, 7, 6, 111, 84, 0x5000080E, 0x1},
    {static_class, L"Static", -1, nullptr, APPLICATION_ICON_ID, 7, 123, 20, 20, 0x50000003, 0},
    {button_class, L"Button", CONNECT_BUTTON_ID, L"\u63A5\u7D9A", 0, 252, 76, 33, 14, 0x50010000,
     0},
    {static_class, L"Static", -1, L"\u30CC\u30D5\u30A7\u30EB\n\u30B6\u30D5\u30A3\u30E0 ver1.1", 0,
     124, 31, 161, 23, 0x50020001, 0},
    {static_class, L"Static", -1, WIDE(HOME_PAGE_ADDRESS), 0, 123, 75, 125, 13, 0x50020201,
     0x20000},
    {static_class, L"Static", -1, WIDE(MAKER_LINE), 0, 7, 101, 278, 11, 0x50020001, 0},
};
// Must equal the number of entries in expected_controls. Both checks stop at this count.
constexpr int expected_control_count = 7;

// Reads the little-endian fields of a resource one after the other.
class ResourceReader {
  public:
    // Borrows the bytes without owning them; they stay readable while the module is loaded.
    ResourceReader(const BYTE* data, size_t size) : data_(data), size_(size) {}
    // Turns false once any read runs past the end. Later reads return 0 and do not advance.
    bool ok() const { return ok_; }
    // take() assembles bytes low first: 0x34 then 0x12 read as 0x1234.
    WORD word() { return static_cast<WORD>(take(2)); }
    DWORD dword() { return static_cast<DWORD>(take(4)); }
    // Coordinates are signed 16-bit values, so the word is reinterpreted as signed rather than
    // widened.
    short signed_word() { return static_cast<short>(word()); }
    BYTE byte() { return static_cast<BYTE>(take(1)); }
    // A zero-terminated UTF-16 text, or an ordinal (0xFFFF then a number) as "#number".
    std::wstring name() {
        std::wstring text;
        WORD first = word();
        // 0xFFFF marks an ordinal; the next word is the number.
        if (first == 0xFFFF)
            return L"#" + std::to_wstring(word());
        // Stops at the zero terminator, or when a read overruns, because ok_ then turns false.
        for (WORD unit = first; ok_ && unit != 0; unit = word())
            text += static_cast<wchar_t>(unit);
        return text;
    }
    // Rounds the offset up to a multiple of four: 37 becomes 40, while 40 stays 40. Each control
    // entry is read from such a boundary.
    void align_to_dword() { offset_ = (offset_ + 3) & ~size_t{3}; }

  private:
    uint32_t take(size_t count) {
        // The offset stays put on a failed read, so ok_ is the only sign of the overrun.
        if (offset_ + count > size_) {
            ok_ = false;
            return 0;
        }
        uint32_t value = 0;
        for (size_t i = 0; i < count; ++i)
            value |= static_cast<uint32_t>(data_[offset_ + i]) << (8 * i);
        offset_ += count;
        return value;
    }
    const BYTE* data_;
    size_t size_;
    size_t offset_ = 0;
    bool ok_ = true;
};

// When the resource is missing, the check fails and an empty reader is returned. Its first read
// clears ok(), and every field reads 0, so the checks that follow fail instead of reading through
// a null pointer.
ResourceReader find_resource(HMODULE module, const wchar_t* type, WORD id, WORD language) {
    HRSRC found = FindResourceExW(module, type, MAKEINTRESOURCEW(id), language);
    if (!check(found != nullptr, "resource %u of type %u in language %u", id,
               static_cast<unsigned>(reinterpret_cast<uintptr_t>(type)), language))
        return ResourceReader(nullptr, 0);
    const auto* data = static_cast<const BYTE*>(LockResource(LoadResource(module, found)));
    return ResourceReader(data, SizeofResource(module, found));
}

// The fields are read one after another from a single cursor, so the order of reads must follow
// the template's layout exactly. One misplaced read shifts every later field.
void check_dialog_template(HMODULE saver) {
    ResourceReader dialog = find_resource(saver, MAKEINTRESOURCEW(5), SETTINGS_DIALOG_ID, japanese);
    // Version 1 followed by 0xFFFF marks the extended template layout that the reads below follow.
    const WORD version = dialog.word(), signature = dialog.word();
    check(version == 1 && signature == 0xFFFF, "extended template, version 1");
    check(dialog.dword() == 0, "dialog help id");
    check(dialog.dword() == 0, "dialog extended style");
    const DWORD style = dialog.dword();
    check(style == 0x80C808C0, "dialog style %08lx", style);
    const WORD count = dialog.word();
    check(count == expected_control_count, "%u controls", count);
    const short x = dialog.signed_word(), y = dialog.signed_word();
    const short width = dialog.signed_word(), height = dialog.signed_word();
    check(x == 0 && y == 0 && width == 292 && height == 151, "dialog at %d,%d size %dx%d", x, y,
          width, height);
    // An empty name is a single zero word, meaning no menu, no class and no caption here. The live
    // caption comes from the running saver and is checked in check_live_dialog.
    check(dialog.name().empty(), "no menu");
    check(dialog.name().empty(), "default dialog class");
    check(dialog.name().empty(), "empty caption in the template");
    const WORD points = dialog.word(), weight = dialog.word();
    const BYTE italic = dialog.byte(), charset = dialog.byte();
    check(points == 9 && weight == 0 && italic == 0 && charset == 1,
          "font %u points, weight %u, italic %u, character set %u", points, weight, italic,
          charset);
    // The face name follows the font's numeric fields directly and ends the header.
    const std::wstring font = dialog.name();
    check(font == expected_font, "font name '%ls'", font.c_str());

    // Bounded by the template's count and by the table, and stops once the reader has overrun.
    for (int i = 0; i < count && i < expected_control_count && dialog.ok(); ++i) {
        const ExpectedControl& want = expected_controls[i];
        dialog.align_to_dword();
        const DWORD help_id = dialog.dword();
        const DWORD extended_style = dialog.dword();
        const DWORD control_style = dialog.dword();
        const short cx = dialog.signed_word(), cy = dialog.signed_word();
        const short cwidth = dialog.signed_word(), cheight = dialog.signed_word();
        const auto id = static_cast<int>(dialog.dword());
        const std::wstring class_name = dialog.name();
        const std::wstring text = dialog.name();
        // Count of creation-data bytes. It is required to be 0, so no bytes are skipped before the
        // next control.
        const WORD extra = dialog.word();
        check(help_id == 0 && extra == 0, "control %d: help id %lu, %u extra bytes", i + 1, help_id,
              extra);
        check(extended_style == want.extended_style && control_style == want.style,
              "control %d: styles %08lx %08lx", i + 1, control_style, extended_style);
        check(cx == want.x && cy == want.y && cwidth == want.width && cheight == want.height,
              "control %d: at %d,%d size %dx%d", i + 1, cx, cy, cwidth, cheight);
        check(id == want.id, "control %d: id %d", i + 1, id);
        check(class_name == L"#" + std::to_wstring(want.class_ordinal), "control %d: class %ls",
              i + 1, class_name.c_str());
        // A picture's text field is an ordinal naming its image resource, which name() renders as
        // "#" and the id.
        const std::wstring want_text =
            want.text ? std::wstring(want.text) : L"#" + std::to_wstring(want.image_id);
        check(text == want_text, "control %d: text '%ls'", i + 1, text.c_str());
    }
    // ok() is false when any read went past the resource's size.
    check(dialog.ok(), "the template ends where its controls do");
}

void check_picture_resources(HMODULE saver) {
    // The bitmap resource begins with its info header and has no file header. A header_size of 40
    // is that header's size.
    ResourceReader still = find_resource(saver, MAKEINTRESOURCEW(2), PREVIEW_BITMAP_ID, japanese);
    const DWORD header_size = still.dword();
    const auto width = static_cast<LONG>(still.dword());
    const auto height = static_cast<LONG>(still.dword());
    const WORD planes = still.word(), bits = still.word();
    const DWORD compression = still.dword();
    check(header_size == 40 && width == 160 && height == 120 && planes == 1 && bits == 8 &&
              compression == BI_RGB,
          "bitmap %u: header %lu, %ldx%ld, %u bits, compression %lu", PREVIEW_BITMAP_ID,
          header_size, width, height, bits, compression);

    ResourceReader group =
        find_resource(saver, MAKEINTRESOURCEW(14), APPLICATION_ICON_ID, japanese);
    // The icon group header has a reserved word, a type word and the number of entries.
    const WORD reserved = group.word(), type = group.word(), images = group.word();
    check(reserved == 0 && type == 1 && images == 3, "icon group %u: %u images",
          APPLICATION_ICON_ID, images);
    struct IconImage {
        BYTE width, height;
        WORD bits;
        WORD id;
    };
    const IconImage expected_images[] = {{32, 32, 4, 1}, {32, 32, 8, 2}, {16, 16, 4, 3}};
    // Every group entry is read in full, including the unused fields, so the cursor lands on the
    // next entry.
    for (int i = 0; i < images && i < 3; ++i) {
        const BYTE w = group.byte(), h = group.byte();
        group.byte(); // colour count: 16, or 0 for 256 colours
        group.byte();
        group.word(); // planes
        const WORD image_bits = group.word();
        group.dword(); // size
        const WORD id = group.word();
        const IconImage& want = expected_images[i];
        check(w == want.width && h == want.height && image_bits == want.bits && id == want.id,
              "icon image %d: %ux%u, %u bits, resource %u", i + 1, w, h, image_bits, id);
        // Each entry's id must name an individual icon resource in the same language.
        check(FindResourceExW(saver, MAKEINTRESOURCEW(3), MAKEINTRESOURCEW(id), japanese) !=
                  nullptr,
              "icon resource %u", id);
    }
    // FindResourceW takes the name before the type, so this asks for the id under the icon group
    // type.
    check(FindResourceW(saver, MAKEINTRESOURCEW(WINDOW_CLASS_ICON_ID), MAKEINTRESOURCEW(14)) ==
              nullptr,
          "no icon %u: the window class has no icon", WINDOW_CLASS_ICON_ID);
}

void check_finish_resources(HMODULE saver, const std::wstring& saver_path) {
    wchar_t name[64] = {};
    // `name` starts zeroed, so a failed load leaves an empty string that fails the comparison.
    // Longer text is cut to 63 characters.
    LoadStringW(saver, DISPLAY_NAME_STRING_ID, name, 64);
    check(std::wcscmp(name, L"\u30B6\u30D5\u30A3\u30E0") == 0, "display name '%ls'", name);

    DWORD ignored = 0;
    // A size of 0 short-circuits before `version` is read, so the empty vector is never touched.
    const DWORD version_size = GetFileVersionInfoSizeW(saver_path.c_str(), &ignored);
    std::vector<BYTE> version(version_size);
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixed_size = 0;
    const bool has_version =
        version_size > 0 &&
        GetFileVersionInfoW(saver_path.c_str(), 0, version_size, version.data()) &&
        VerQueryValueW(version.data(), L"\\", reinterpret_cast<void**>(&fixed), &fixed_size);
    if (check(has_version, "version resource")) {
        // MAKELONG puts its second argument in the high word: major 2 and minor 3 give 0x00020003.
        check(fixed->dwFileVersionMS == MAKELONG(ZAFIMU_VERSION_MINOR, ZAFIMU_VERSION_MAJOR) &&
                  fixed->dwFileVersionLS == MAKELONG(ZAFIMU_VERSION_TWEAK, ZAFIMU_VERSION_PATCH),
              "file version %08lx.%08lx", fixed->dwFileVersionMS, fixed->dwFileVersionLS);
        const struct {
            const wchar_t* key;
            const wchar_t* want;
        } texts[] = {
            {L"\\StringFileInfo\\041104B0\\FileVersion", WIDE(ZAFIMU_FILE_VERSION)},
            {L"\\StringFileInfo\\041104B0\\ProductVersion", WIDE(ZAFIMU_VERSION)},
        };
        for (const auto& text : texts) {
            wchar_t* value = nullptr;
            UINT length = 0;
            const bool found =
                VerQueryValueW(version.data(), text.key, reinterpret_cast<void**>(&value), &length);
            // wcscmp runs only when the value was found, because && stops at a false `found`.
            check(found && std::wcscmp(value, text.want) == 0, "%ls '%ls'", text.key,
                  found ? value : L"(none)");
        }
    }

    HRSRC manifest = FindResourceW(saver, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    if (check(manifest != nullptr, "application manifest")) {
        const auto* text = static_cast<const char*>(LockResource(LoadResource(saver, manifest)));
        // The manifest's bytes are not zero-terminated, so the text takes exactly the resource's
        // size.
        const std::string xml(text, SizeofResource(saver, manifest));
        check(xml.find("<dpiAware") != std::string::npos &&
                  xml.find("<supportedOS") != std::string::npos,
              "the manifest declares DPI awareness and supported systems");
        // Adjacent literals join, so the searched text is version=" followed by the file version
        // and a closing quote.
        check(xml.find("version=\"" ZAFIMU_FILE_VERSION "\"") != std::string::npos,
              "the manifest names version " ZAFIMU_FILE_VERSION);
    }
}

// One run of the saver in the settings mode.
struct SettingsRun {
    StartedProcess process;
    HWND dialog = nullptr;
};

// The dialog is found by the standard dialog class among the process's visible top-level windows.
// Messages are then answered for 200 ms before any caller examines it.
SettingsRun start_settings(const std::wstring& saver, const std::wstring& command_line) {
    SettingsRun run;
    run.process = start_process(saver, command_line);
    if (run.process.started)
        run.dialog = wait_for_window(
            [&] { return find_process_window(run.process.info.dwProcessId, L"#32770"); },
            saver_start_timeout_ms);
    check(run.dialog != nullptr, "no dialog for %ls", command_line.c_str());
    pump_messages(200);
    return run;
}

// On timeout wait_for_exit ends the process. The dialog's result is expected back as the process
// exit code (IDOK or IDCANCEL).
void end_settings(SettingsRun& run, DWORD expected_exit_code, const char* how) {
    DWORD exit_code = 0;
    check(wait_for_exit(run.process, saver_exit_timeout_ms, exit_code), "%s did not end it", how);
    check(exit_code == expected_exit_code, "%s: exit code %ld", how, static_cast<long>(exit_code));
}

// SendInput goes to the foreground window, so the dialog is brought forward and awaited first. The
// key is then sent as a press followed by a release.
void press_key(HWND dialog, WORD key) {
    SetForegroundWindow(dialog);
    check(wait_until([&] { return GetForegroundWindow() == dialog; }, 3000),
          "the dialog is not in the foreground");
    INPUT press[2] = {};
    press[0].type = press[1].type = INPUT_KEYBOARD;
    press[0].ki.wVk = press[1].ki.wVk = key;
    press[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, press, sizeof(INPUT));
}

// Children are walked with GW_CHILD and GW_HWNDNEXT, and the Nth child is compared with the Nth
// table entry.
void check_live_dialog(HWND dialog) {
    const std::wstring caption = window_text(dialog);
    check(caption == expected_caption, "caption '%ls'", caption.c_str());
    int index = 0;
    for (HWND control = GetWindow(dialog, GW_CHILD); control;
         control = GetWindow(control, GW_HWNDNEXT), ++index) {
        // A child beyond the table fails the check and ends the walk.
        if (!check(index < expected_control_count, "more than %d controls", expected_control_count))
            break;
        const ExpectedControl& want = expected_controls[index];
        const std::wstring class_name = window_class(control);
        check(_wcsicmp(class_name.c_str(), want.class_name) == 0, "control %d: class %ls",
              index + 1, class_name.c_str());
        check(GetDlgCtrlID(control) == want.id, "control %d: id %d", index + 1,
              GetDlgCtrlID(control));
        const auto style = static_cast<DWORD>(GetWindowLongW(control, GWL_STYLE));
        const auto extended = static_cast<DWORD>(GetWindowLongW(control, GWL_EXSTYLE));
        check(style == want.style, "control %d: style %08lx", index + 1, style);
        // The dialog manager adds WS_EX_NOPARENTNOTIFY to every control it creates, and the
        // system adds WS_EX_WINDOWEDGE to a WS_EX_DLGMODALFRAME.
        const DWORD added = WS_EX_NOPARENTNOTIFY |
                            (want.extended_style & WS_EX_DLGMODALFRAME ? WS_EX_WINDOWEDGE : 0);
        // Bits the system may add are masked out of the live value only. A missing expected bit
        // still fails, and so does any other extra bit.
        check((extended & ~added) == want.extended_style, "control %d: extended style %08lx",
              index + 1, extended);
        if (want.text) {
            const std::wstring text = window_text(control);
            check(text == want.text, "control %d: text '%ls'", index + 1, text.c_str());
        } else {
            // The preview picture holds a bitmap and the other picture an icon. STM_GETIMAGE needs
            // the matching type.
            const WPARAM image_type =
                want.image_id == PREVIEW_BITMAP_ID ? IMAGE_BITMAP : IMAGE_ICON;
            DWORD_PTR image = 0;
            // The timeout keeps a hung saver from hanging the test. `image` stays 0 when the call
            // fails, which fails the check.
            SendMessageTimeoutW(control, STM_GETIMAGE, image_type, 0, SMTO_ABORTIFHUNG, 3000,
                                &image);
            check(image != 0, "control %d shows no picture", index + 1);
        }
    }
    // Also fails when the dialog has fewer controls than the table.
    check(index == expected_control_count, "%d controls", index);
}

// Counts the log's lines, one per opening the recorder wrote. A missing log gives 0 lines with
// all_home_page left true.
size_t recorded_openings(const std::string& log_path, bool& all_home_page) {
    std::ifstream log(log_path);
    size_t lines = 0;
    all_home_page = true;
    for (std::string line; std::getline(log, line); ++lines)
        all_home_page = all_home_page && line == HOME_PAGE_ADDRESS;
    return lines;
}

// "/c": caption and controls, then the connect button twice, then Enter.
void run_connect_case(const std::wstring& saver, const std::string& log_path,
                      const std::wstring& screenshot) {
    std::printf("settings /c: controls, connect twice, Enter\n");
    // Deleting the old log makes the count start at 0 for this run.
    DeleteFileA(log_path.c_str());
    SettingsRun run = start_settings(saver, L"\"" + saver + L"\" /c");
    if (run.dialog) {
        check_live_dialog(run.dialog);
        if (!screenshot.empty()) {
            RECT frame = {};
            GetWindowRect(run.dialog, &frame);
            check(save_bmp(capture_screen(frame), screenshot), "cannot write %ls",
                  screenshot.c_str());
        }
        HWND connect = GetDlgItem(run.dialog, CONNECT_BUTTON_ID);
        bool all_home_page = true;
        for (size_t press = 1; press <= 2; ++press) {
            // Posted rather than sent, so this thread is not blocked while the saver handles the
            // click. Each press waits for its own line, so a press that opens nothing is reported
            // by its number.
            PostMessageW(connect, BM_CLICK, 0, 0);
            check(wait_until([&] { return recorded_openings(log_path, all_home_page) >= press; },
                             10000),
                  "press %zu of the connect button opened nothing", press);
        }
        // The extra wait lets a late third opening show up in the final count.
        pump_messages(500);
        check(recorded_openings(log_path, all_home_page) == 2 && all_home_page,
              "the home page was opened twice, as " HOME_PAGE_ADDRESS);
        // A zero-time wait returning WAIT_TIMEOUT means the process is still running.
        check(IsWindow(run.dialog) &&
                  WaitForSingleObject(run.process.info.hProcess, 0) == WAIT_TIMEOUT,
              "the dialog stays open after the connect button");
        press_key(run.dialog, VK_RETURN);
    }
    // Called even when no dialog appeared, so the process is waited for and ended in every case.
    end_settings(run, IDOK, "Enter");
}

// No letter at all, or an unterminated quote that swallows the whole line: an unowned dialog.
void run_unowned_cases(const std::wstring& saver) {
    struct Case {
        std::wstring command_line;
        WORD key;
        DWORD exit_code;
        const char* how;
    };
    // The second line has blanks, "-" and "/" but no letter. The third opens a quote that never
    // closes, so " /s" stays inside it.
    const Case cases[] = {
        {L"\"" + saver + L"\"", VK_ESCAPE, IDCANCEL, "Esc after no letter"},
        {L"\"" + saver + L"\"  - / ", VK_RETURN, IDOK, "Enter after blanks, - and /"},
        {L"\"" + saver + L" /s", VK_ESCAPE, IDCANCEL, "Esc after an unterminated quote"},
    };
    for (const Case& test : cases) {
        std::printf("settings from %ls\n", test.command_line.c_str());
        SettingsRun run = start_settings(saver, test.command_line);
        if (run.dialog) {
            check(GetWindow(run.dialog, GW_OWNER) == nullptr, "%s: the dialog has an owner",
                  test.how);
            check(window_text(run.dialog) == expected_caption, "%s: caption", test.how);
            press_key(run.dialog, test.key);
        }
        end_settings(run, test.exit_code, test.how);
    }
}

// A plain visible window used as the dialog's owner. It is made foreground so that it can also
// serve as the fallback owner.
HWND create_owner_window() {
    HWND owner =
        CreateWindowExW(0, L"Static", L"settings owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40,
                        300, 200, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    SetForegroundWindow(owner);
    pump_messages(200);
    return owner;
}

// "/c:HWND" owns the dialog to that window, modally; a handle that is no window falls back to
// the foreground window.
void run_owner_cases(const std::wstring& saver) {
    std::printf("settings /c:HWND\n");
    HWND owner = create_owner_window();
    SettingsRun run = start_settings(saver, L"\"" + saver + L"\" /c:" + handle_text(owner));
    if (run.dialog) {
        check(GetWindow(run.dialog, GW_OWNER) == owner, "the dialog is not owned by /c:HWND");
        // While the dialog is open modally, its owner is disabled.
        check(!IsWindowEnabled(owner), "the owner is not disabled while the dialog is open");
        PostMessageW(run.dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
    }
    end_settings(run, IDCANCEL, "the close box");
    // Messages are answered for a while so that the owner's re-enabling is seen before the check.
    pump_messages(200);
    check(IsWindowEnabled(owner) != 0, "the owner is enabled again");

    std::printf("settings /c: with a handle that is no window\n");
    // Creating and then destroying a window yields a handle that no longer names any window.
    HWND gone = create_owner_window();
    const std::wstring gone_handle = handle_text(gone);
    DestroyWindow(gone);
    SetForegroundWindow(owner);
    pump_messages(200);
    // Recorded before the saver starts, because the dialog is expected to take this window as its
    // owner.
    const HWND foreground = GetForegroundWindow();
    check(foreground == owner, "the owner window is not in the foreground");
    run = start_settings(saver, L"\"" + saver + L"\" /c:" + gone_handle);
    if (run.dialog) {
        check(GetWindow(run.dialog, GW_OWNER) == foreground,
              "the dialog is not owned by the foreground window");
        press_key(run.dialog, VK_ESCAPE);
    }
    end_settings(run, IDCANCEL, "Esc");
    DestroyWindow(owner);
}

} // namespace

TEST(Settings, DialogResourcesOwnersAndTheHomePage) {
    const std::wstring saver = widen(test_argument(0).c_str());
    const std::string log_path = test_argument(1);
    std::printf("system code page %u\n", GetACP());
    // The third argument is optional; without it the code page is only printed.
    if (test_argument_count() > 2)
        check(GetACP() == static_cast<UINT>(std::atoi(test_argument(2).c_str())),
              "expected system code page %s, saw %u", test_argument(2).c_str(), GetACP());

    // Loaded as a data file, so the resources can be read without running any of the saver's code.
    HMODULE saver_data = LoadLibraryExW(saver.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!check(saver_data != nullptr, "cannot read %ls", saver.c_str()))
        return;
    check_dialog_template(saver_data);
    check_picture_resources(saver_data);
    check_finish_resources(saver_data, saver);
    FreeLibrary(saver_data);

    // An empty path means no fourth argument, and run_connect_case then skips the screenshot.
    run_connect_case(saver, log_path,
                     test_argument_count() > 3 ? widen(test_argument(3).c_str()) : std::wstring());
    run_unowned_cases(saver);
    run_owner_cases(saver);
}

int main(int argc, char** argv) {
    // Two to four arguments: the saver, the log, and optionally the code page and the screenshot
    // path.
    return run_ui_tests(argc, argv, 2, 4,
                        "settings_test PATH_TO_ZAFIMU_SCR URL_RECORDER_LOG [CODE_PAGE [BMP]]");
}
