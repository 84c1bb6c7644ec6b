#pragma once

// The whole text library in one include.
#include "platform/text/Base64.h"
#include "platform/text/Bytes.h"
#include "platform/text/CRC32.h"
#include "platform/text/Converter.h"
#include "platform/text/Encoding.h"
#include "platform/text/Fields.h"
#include "platform/text/GmtOffset.h"
#include "platform/text/HtmlEntities.h"
#include "platform/text/JapaneseGuess.h"
#include "platform/text/MD5.h"
#include "platform/text/Numbers.h"
#include "platform/text/RegEx.h"
#include "platform/text/TaggedText.h"
#include "platform/text/UrlCodec.h"
#include "platform/text/Utf8.h"
