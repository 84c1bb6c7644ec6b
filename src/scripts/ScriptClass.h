#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/script/ScriptContext.h"
#include "platform/script/ScriptValue.h"
#include "platform/script/TextCursors.h"

// The context of one URL-translation script run: the S_ members are the script's variables
// of the same names, the MS_ members its functions. Runners set the inputs, hand the object
// to the script as its Context, run it and read the outputs; one instance serves one run.
// The names, types and argument orders are what user scripts are written against.
class ScriptClass : public pf::ScriptContext {
 public:
  ScriptClass();

  pf::ScriptArrayRef S_URLList;
  std::string S_outURL;
  bool S_ZeroCheck = false;
  bool S_SourceGetCheck = false;
  pf::ScriptValue S_Source;  // the page: its bytes, tagged UTF-8 by the runner
  std::string S_DownloadFileName;
  bool S_ScriptCheck = false;
  int32_t S_SplitNo = 0;
  std::string S_OriginalURL;
  std::string S_SourceURL;
  std::string S_Container;
  std::string S_inURL;
  std::string S_SourceRedirectURL;
  bool S_HeaderCheck = false;
  std::string S_FormText;
  pf::ScriptArrayRef S_WindowCookie;  // WindowCookieEntry texts
  std::string S_Cookie;
  int32_t S_DownloadInterval = 0;
  std::string S_Referer;
  int32_t S_SplitDownload = 0;
  bool S_DebugHTTPLog = false;
  bool S_DebugSource = false;
  std::string S_Comment;

  void MS_AddURLList(const std::string& url);
  static std::string MS_DecodeEscapeHTML(std::string_view text);
  static std::string MS_NthFieldB(std::string_view text, std::string_view separator, int32_t n);
  static pf::ScriptValue MS_DecodeURL(std::string_view text);
  static std::string MS_EncodeURL(std::string_view url);
  static int32_t MS_CountFieldsB(std::string_view text, std::string_view separator);
  static std::string MS_DecodeURL2(std::string_view text);
  static pf::ScriptValue MS_EncodeURL2(std::string_view text);
  static std::string MS_EncodeURL3(std::string_view text);
  static pf::ScriptValue MS_ConvertEncoding(const pf::ScriptValue& text,
                                            std::string_view encodingName);
  static std::string MS_MD5(std::string_view text);
  static std::string MS_HTMLtoText(std::string_view html);
  static std::string MS_FileName(std::string_view name);
  static pf::ScriptValue MS_DefineEncoding(const pf::ScriptValue& text,
                                           std::string_view encodingName);
  static pf::ScriptValue MS_ConvertInternetTextEncodingToUTF8(const pf::ScriptValue& text,
                                                              std::string_view charsetName);
  static std::string MS_ConvertURLPath(std::string_view baseURL, std::string_view path);
  // The cookie array methods throw pf::ScriptRuntimeError for an index below 0 (and the
  // two-argument MS_WindowCookie for one above the upper bound).
  void MS_WindowCookieRemove(int32_t index);
  std::string MS_WindowCookie(int32_t index) const;
  int32_t MS_WindowCookieUbound() const;
  // Below -1 counts as -1; above 99999 is out of range.
  void MS_WindowCookieRedim(int32_t upperBound);
  void MS_WindowCookieAppend(const std::string& entry);
  static void MS_DebugLog(std::string_view text);
  static void MS_ScriptErrorLog(std::string_view text);
  void MS_WindowCookie(int32_t index, const std::string& value);

  // What the run's MS_NthFieldB and MS_CountFieldsB calls have searched.
  const pf::script::TextCursors& FieldCursors() const { return cursors_; }

 private:
  void AddProperties();
  void AddMethods();

  pf::script::TextCursors cursors_;
};
