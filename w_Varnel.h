#pragma once
// The main window: shows the command line this program was started with and
// passes it on, edited or not, to the program it stands in for.
#include <string>

#include "form.h"

class Tf_Varnel final : public TForm {
public:
  explicit Tf_Varnel(TComponent* _Owner);

  TLabel* l_Commandline;
  TEdit* ed_Commandline;
  TButton* b_Start;
  TButton* b_exit;

  void b_StartClick(TObject* Sender);
  void b_exitClick(TObject* Sender);

private:
  std::wstring FExeRenamed;
};

extern Tf_Varnel* f_Varnel;
