// The program block's work between the application object and the message loop: the
// title and the five windows, in their order.
#pragma once

namespace kadrograf {

class TApplication;

// Sets the title "Kadrograf v1.0 Alpha" and creates Form1 (whose FormCreate runs
// inside), Form2, Form3, Form4 and AboutForm. Form1 becomes the main form.
void InitProgram(TApplication& App);

}  // namespace kadrograf
