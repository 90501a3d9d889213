// Text-only twin of the message module, for console programs and tests.
#include "tlvr_message_boxes.h"
