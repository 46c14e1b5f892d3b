// The window toolkit: what a form's unit includes.
#pragma once

#include "ui/Controls.h"
#include "ui/Forms.h"
#include "ui/Scaling.h"
#include "ui/Services.h"
