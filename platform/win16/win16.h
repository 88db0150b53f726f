// Every Windows 3.1 service of the layer.
#pragma once

#include "platform/win16/commdlg.h"
#include "platform/win16/gdi.h"
#include "platform/win16/kernel.h"
#include "platform/win16/shell.h"
#include "platform/win16/user.h"
#include "platform/win16/w16types.h"
