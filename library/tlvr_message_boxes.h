// Messages to the user: information, warning, error and question boxes and
// the information window. Console programs link the text-only twin, windowed
// programs the GUI variant; library routines call them in the same way.
#pragma once
