// The toolkit layer over Qt Widgets that the forms are written against: every control and window helper.
#pragma once

#include "AccessibleValue.h"
#include "Application.h"
#include "Bevel.h"
#include "Canvas.h"
#include "CheckBox.h"
#include "ComboBox.h"
#include "EditBox.h"
#include "Form.h"
#include "Label.h"
#include "PaintBox.h"
#include "Scaling.h"
#include "SwitchButton.h"
#include "TrackBar.h"
