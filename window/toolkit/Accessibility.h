// The accessible interfaces of the toolkit's own controls, installed with Qt.
#pragma once

// Installs the factory of the controls' interfaces with Qt, once however often it is called; each control that
// has one calls it before Qt may ask.
void UseToolkitAccessibility();
