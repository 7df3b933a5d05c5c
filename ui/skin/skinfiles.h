#pragma once

// The files of the default skin: every picture and cursor that the windows
// load from the skin folder, with the number of states side by side and the
// size of one state. The skin generator draws exactly these, and the tests
// check the generated files against this table.

#include <QSize>

#include <array>
#include <string_view>

namespace zarvelo {

struct TSkinFileInfo {
    std::string_view Name;
    int StateCount;
    QSize StateSize; // one state; the file is StateCount × width wide
};

// clang-format off
inline constexpr std::array kSkinFiles = {
    // Main window frame, caption bar and top tabs.
    TSkinFileInfo{"Bkg_Frm.png", 1, {200, 240}},
    TSkinFileInfo{"Logo.png", 1, {20, 20}},
    TSkinFileInfo{"Btn_Close.png", 2, {30, 22}},
    TSkinFileInfo{"Btn_Min.png", 2, {30, 22}},
    TSkinFileInfo{"Btn_Max.png", 2, {30, 22}},
    TSkinFileInfo{"Btn_Restore.png", 2, {30, 22}},
    TSkinFileInfo{"Btn_Settings.png", 2, {30, 22}},
    TSkinFileInfo{"Btn_FeedBack.png", 2, {30, 22}},
    TSkinFileInfo{"List_Tab_WP.png", 3, {96, 25}},
    TSkinFileInfo{"List_Tab_User.png", 3, {96, 25}},
    TSkinFileInfo{"List_Tab_OEM.png", 3, {96, 25}},
    // Bottom panel and the interval menu.
    TSkinFileInfo{"Btn_LocalWP.png", 2, {104, 24}},
    TSkinFileInfo{"Chk_AutoChange.png", 4, {84, 18}},
    TSkinFileInfo{"MnBtn_AutoTime.png", 1, {100, 20}},
    TSkinFileInfo{"PM_Bkg.png", 1, {16, 24}},
    TSkinFileInfo{"PM_Line.png", 1, {24, 7}},
    TSkinFileInfo{"PM_UpDown.png", 2, {16, 12}},
    // Scroll bar of the list boxes.
    TSkinFileInfo{"ScrollBar_Back.png", 1, {9, 3}},
    TSkinFileInfo{"ScrollBar_Slider.png", 4, {9, 17}},
    // Viewer page cursors.
    TSkinFileInfo{"Viewer_Prev.cur", 1, {32, 32}},
    TSkinFileInfo{"Viewer_Next.cur", 1, {32, 32}},
    // Category bar, search edit, local tabs.
    TSkinFileInfo{"Btn_Cates.png", 3, {53, 30}},
    TSkinFileInfo{"Btn_Color.png", 1, {14, 14}},
    TSkinFileInfo{"Edt_Bkg.png", 1, {9, 28}},
    TSkinFileInfo{"Edt_Input.png", 1, {9, 28}},
    TSkinFileInfo{"Edt_Extra.png", 2, {26, 24}},
    TSkinFileInfo{"Local_Tab.png", 3, {106, 30}},
    TSkinFileInfo{"Local_Fav_Logo.png", 1, {14, 14}},
    // Empty-state pictures.
    TSkinFileInfo{"Tips_NoneFound.png", 1, {280, 180}},
    TSkinFileInfo{"Tips_NoneAll.png", 1, {280, 180}},
    TSkinFileInfo{"Tips_NoneFav.png", 1, {280, 180}},
    TSkinFileInfo{"Tips_NoneHistory.png", 1, {280, 180}},
    TSkinFileInfo{"Tips_NoneHead.png", 1, {280, 180}},
    // Thumbnail placeholders and hover tools.
    TSkinFileInfo{"PrevBkgSmall.png", 1, {205, 115}},
    TSkinFileInfo{"PrevBkg.png", 1, {422, 242}},
    TSkinFileInfo{"PrevClose.png", 3, {24, 24}},
    TSkinFileInfo{"Pre_HotBkg.png", 1, {76, 24}},
    TSkinFileInfo{"PrevSetWP.png", 1, {76, 24}},
    TSkinFileInfo{"PrevFav.png", 2, {17, 17}},
    TSkinFileInfo{"PrevDown.png", 1, {17, 17}},
    TSkinFileInfo{"PrevDownOpen.png", 1, {17, 17}},
    // Wallpaper viewer page.
    TSkinFileInfo{"Viewer_Return.png", 3, {76, 30}},
    TSkinFileInfo{"Bkg_Viewer.png", 1, {16, 4}},
    TSkinFileInfo{"Viewer_Btn_SetWP.png", 2, {140, 40}},
    TSkinFileInfo{"Viewer_Btn_Fav.png", 3, {43, 48}},
    TSkinFileInfo{"Viewer_Btn_Save.png", 3, {43, 48}},
    TSkinFileInfo{"Viewer_Btn_Info.png", 3, {43, 48}},
    TSkinFileInfo{"Viewer_Btn_Bkg.png", 3, {43, 48}},
    TSkinFileInfo{"Viewer_Btn_Bkg_Top.png", 3, {43, 48}},
    TSkinFileInfo{"Viewer_Btn_Bkg_Middle.png", 3, {43, 48}},
    TSkinFileInfo{"Viewer_Btn_Bkg_Bottom.png", 3, {43, 48}},
    TSkinFileInfo{"Viewer_Prev_Thumb.png", 3, {20, 44}},
    TSkinFileInfo{"Viewer_Next_Thumb.png", 3, {20, 44}},
    TSkinFileInfo{"Viewer_Prev.png", 1, {48, 80}},
    TSkinFileInfo{"Viewer_Next.png", 1, {48, 80}},
    // Pop-up windows.
    TSkinFileInfo{"Tip_bkg.png", 1, {114, 42}},
    TSkinFileInfo{"Tip_Close.png", 2, {12, 12}},
    TSkinFileInfo{"Viewer_Hint_Bkg.png", 1, {212, 128}},
};
// clang-format on

} // namespace zarvelo
