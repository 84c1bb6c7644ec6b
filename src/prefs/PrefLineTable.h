/*
 * Fixes which line of the settings file belongs to which field of the record. The file carries no
 * names, so position is the only link between a value and its field. ForEachPrefLine hands the
 * fields one by one to a callable, and the field's type picks the overload that reads or writes
 * it; for writing, Record is deduced as const. Inserting, removing or reordering a call shifts the
 * values in files already saved, although new files would still read back correctly.
 */
#pragma once

#include "prefs/prefa.h"

namespace prefs {

// How a Double line is written: Whole = number format "############" (digits only, zero
// gives an empty line), Decimal = the shortest decimal text that reads back the same.
enum class Form { Whole, Decimal };

// Calls `line` for every value line of Quorvin_40.pref, lines 3 to 138 in file order:
// line(int32_t&), line(std::string&) or line(Form, double&). The reader and the writer
// both walk this one list, so a value is always read from the line it was written to.
template <class Record, class Line>
void ForEachPrefLine(Record& p, Line&& line) {
  line(p.DownloadWindowTop);                  // 3
  line(p.DownloadWindowLeft);                 // 4
  line(p.DownloadWindowWidth);                // 5
  line(p.DownloadWindowHeight);               // 6
  line(p.URLsave);                            // 7
  line(p.Proxy);                              // 8
  // A blank or non-numeric line gives 0 here, not the first-run 80, because SetFirstRunValues runs
  // only when no file was loaded.
  line(p.ProxyPort);                          // 9
  line(p.ProxyCheck);                         // 10
  line(p.Windowhihyouji);                     // 11
  line(p.Kidou_MainWindow);                   // 12
  line(p.Kidou_SpeedDownloadWindow);          // 13
  line(p.Kidou_DownloadWindow);               // 14
  line(p.MaxDownload);                        // 15
  line(p.Retry);                              // 16
  line(p.TimeOut);                            // 17
  line(p.AutoDL);                             // 18
  line(p.DLendDelete);                        // 19
  line(p.DLFolderCheck);                      // 20
  line(p.DirectoryDownload);                  // 21
  // Kept as text. An empty line leaves the path empty after a load, since DefaultDownloadFolder is
  // called only when no file was accepted.
  line(p.DLFolder);                           // 22
  line(p.DLFolderListNo);                     // 23
  line(p.CompleteSound);                      // 24
  line(p.CompleteFolderOpen);                 // 25
  line(p.ClickableURL);                       // 26
  line(p.Referer);                            // 27
  line(p.RefererCheck);                       // 28
  line(p.RefererSelect);                      // 29
  line(p.RefererListNo);                      // 30
  line(p.HrefCheck);                          // 31
  line(p.SrcCheck);                           // 32
  line(p.AutoAddDLlist);                      // 33
  line(p.DLlistAddWindow);                    // 34
  line(p.ReTryTimerTicks);                    // 35
  line(p.DropWindowLeft);                     // 36
  line(p.DropWindowTop);                      // 37
  line(p.DropWindowWidth);                    // 38
  line(p.DropWindowHeight);                   // 39
  line(p.DropWindowCheck);                    // 40
  line(p.kidou_DropWindow);                   // 41
  line(p.RenbanAddZero);                      // 42
  line(p.DropWindowForm);                     // 43
  line(Form::Whole, p.DownloadSize);          // 44
  line(p.DropNewOpenWindow);                  // 45
  line(p.URLListSave);                        // 46
  line(p.KidouLink);                          // 47
  line(p.DefaultBrowser);                     // 48
  line(p.ScrapWindowLeft);                    // 49
  line(p.ScrapWindowTop);                     // 50
  line(p.ScrapWindowWidth);                   // 51
  line(p.ScrapWindowHeight);                  // 52
  line(p.TokushuURLCheck);                    // 53
  line(p.LogwindowLeft);                      // 54
  line(p.LogwindowTop);                       // 55
  line(p.LogwindowWidth);                     // 56
  line(p.LogwindowHeight);                    // 57
  line(p.ScriptDLtourokuCheck);               // 58
  line(p.ScriptReloadCheck);                  // 59
  line(p.ScriptExtractorCheck);               // 60
  line(p.ScriptMainExtractorCheck);           // 61
  line(p.ScriptSelDLtouroku);                 // 62
  line(p.ScriptSelReload);                    // 63
  line(p.ScriptSelDLFolder);                  // 64
  line(p.ScriptSelReferer);                   // 65
  line(p.ScriptSelExtractor);                 // 66
  line(p.ScriptSelMainExtractor);             // 67
  line(p.FileComment);                        // 68
  line(p.UserAgentCheck);                     // 69
  // The string is taken as it stands, with no trimming or quoting, so blanks at either end survive
  // a save and a load.
  line(p.UserAgent);                          // 70
  line(p.AuthorizationCheck);                 // 71
  line(p.AuthorizationID);                    // 72
  // Goes into the file as plain text, so the composed text must be kept out of logs and the file
  // must stay owner-only.
  line(p.AuthorizationPass);                  // 73
  line(p.AuthorizationName);                  // 74
  line(p.AuthorizationOption);                // 75
  line(p.RedirectCheck);                      // 76
  // Fractions survive here: 32.0 is written as "32" and 0.5 as "0.5". Zero gives "0", not the
  // empty line of the Whole form.
  line(Form::Decimal, p.DownloadBufferSize);  // 77
  line(p.DownloadwindowMkeika);               // 78
  line(p.SameFileName);                       // 79
  line(p.OneItemCompleteDelete);              // 80
  line(p.FilterListNo);                       // 81
  line(p.cURLengine);                         // 82
  line(p.MDLwindowListSave);                  // 83
  line(p.SDLwindowListSave);                  // 84
  line(p.ErrorLogCheck);                      // 85
  line(p.ExTimeOut);                          // 86
  line(p.ExRetry);                            // 87
  line(p.ProxyListNo);                        // 88
  line(p.mailtoLink);                         // 89
  line(p.RefererSet);                         // 90
  line(p.HTTPSLink);                          // 91
  line(p.MDErrorLogPrint);                    // 92
  line(p.Renbantenkai);                       // 93
  line(p.Filter_Text_Link);                   // 94
  line(p.Filter_TextCheck[0]);                // 95
  line(p.Filter_TextCheck[1]);                // 96
  line(p.Filter_Text[0]);                     // 97
  line(p.Filter_Text[1]);                     // 98
  line(p.CustomHeaderCheck);                  // 99
  line(p.CustomHeaderSelect);                 // 100
  line(p.GuessFileName);                      // 101
  line(p.DLendWindowClose);                   // 102
  line(p.HTTP11Connection);                   // 103
  line(p.ZeroResume);                         // 104
  line(p.ListEndRetry);                       // 105
  // Grouped by array like the filter texts above: both FilterLink elements, then both FilterPickUp
  // elements.
  line(p.FilterLink[0]);                      // 106
  line(p.FilterLink[1]);                      // 107
  line(p.FilterPickUp[0]);                    // 108
  line(p.FilterPickUp[1]);                    // 109
  line(p.LimitSpeedCheck);                    // 110
  // A string although it usually looks like a number: "100" is stored as typed, and no range or
  // format is applied on reading.
  line(p.LimitSpeed);                         // 111
  line(p.ClipboardURL);                       // 112
  line(p.ClipboardURLFilter);                 // 113
  line(p.URLTranslation);                     // 114
  line(p.KakuchoshiSuisoku);                  // 115
  line(p.AppLaunch);                          // 116
  line(p.AppLaunchPath);                      // 117
  line(p.ClipboardFilterIndex);               // 118
  line(p.bunkatuDL);                          // 119
  line(p.QuickURLFilterNo);                   // 120
  line(p.QuickURLFilter);                     // 121
  line(p.SameHostCheck);                      // 122
  line(p.WindowListPanelOpen);                // 123
  line(p.ModifiedDate);                       // 124
  line(p.URLEncodeCheck);                     // 125
  line(p.DownloadInterval);                   // 126
  line(p.URLTranslationTiming);               // 127
  line(p.WindowCookieClear);                  // 128
  line(p.Log_kiroku);                         // 129
  line(p.Log_hozon);                          // 130
  line(p.DownloadRirekiFolder);               // 131
  line(p.Debug);                              // 132
  line(p.KakuchoshiHogo);                     // 133
  line(p.ScriptWindowLeft);                   // 134
  line(p.ScriptWindowTop);                    // 135
  line(p.ScriptWindowWidth);                  // 136
  line(p.ScriptWindowHeight);                 // 137
  line(p.DownloadByBrowser);                  // 138
}

}  // namespace prefs
