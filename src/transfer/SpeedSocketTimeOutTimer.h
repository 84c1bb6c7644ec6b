#pragma once

#include "transfer/SocketTimeOutTimer.h"

// The segment socket's inactivity timer: armed at every connection, re-armed on every body
// chunk and at the start of a 200 answer; its action fails the segment with code 11.
class SpeedSocketTimeOutTimer : public transfer::SocketTimeOutTimer {};
