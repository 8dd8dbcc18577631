#pragma once
// Resource ids of the program's icon and the two buttons' pictures.

#define HTTPSMS_ICON_PROGRAM 1
#define HTTPSMS_ICON_CHECK 2
#define HTTPSMS_ICON_DOOR 3
