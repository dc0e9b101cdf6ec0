// What a screen reader gets when it asks a control's window for its client
// object: the name, role, state and value the control describes, read at the
// moment of each question, over the system's standard object, which still
// answers for the window's place on screen and in the window tree.
// clang-format off
#include "platform/win32/ui_win32_peers.h"  // first: <windows.h> comes with it
// clang-format on
#include <oleacc.h>
#include <wrl/client.h>

#include <new>
#include <optional>

#include "platform/error.h"

namespace veltrane::win32::detail {
namespace {

// The control behind the object, while its window lives: the reader may keep
// the object long after, and must then hear that it is gone.
class ControlAccessible final : public IAccessible, public IOleWindow {
 public:
  ControlAccessible(std::shared_ptr<AccessibleLink> link, HWND hwnd,
                    Microsoft::WRL::ComPtr<IAccessible> standard)
      : link_(std::move(link)), hwnd_(hwnd), standard_(std::move(standard)) {}

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IAccessible)
      *out = static_cast<IAccessible*>(this);
    else if (iid == IID_IOleWindow)
      *out = static_cast<IOleWindow*>(this);
    else {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++refs_); }
  ULONG STDMETHODCALLTYPE Release() override {
    const long left = --refs_;
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
  }

  // IOleWindow: how the system finds the window an object stands for.
  HRESULT STDMETHODCALLTYPE GetWindow(HWND* out) override {
    if (!out) return E_POINTER;
    *out = Alive() ? hwnd_ : nullptr;
    return Alive() ? S_OK : CO_E_OBJNOTCONNECTED;
  }
  HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

  // IDispatch
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override {
    return Alive() ? standard_->GetTypeInfoCount(n) : CO_E_OBJNOTCONNECTED;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT i, LCID lcid, ITypeInfo** info) override {
    return Alive() ? standard_->GetTypeInfo(i, lcid, info) : CO_E_OBJNOTCONNECTED;
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT n, LCID lcid,
                                          DISPID* ids) override {
    return Alive() ? standard_->GetIDsOfNames(iid, names, n, lcid, ids) : CO_E_OBJNOTCONNECTED;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params,
                                   VARIANT* result, EXCEPINFO* ex, UINT* arg) override {
    return Alive() ? standard_->Invoke(id, iid, lcid, flags, params, result, ex, arg)
                   : CO_E_OBJNOTCONNECTED;
  }

  // IAccessible: what the control describes about itself ...
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* out) override {
    if (!out) return E_POINTER;
    return Answering([&]() -> HRESULT {
      const auto d = Own(child);
      if (!d) return Standard(&IAccessible::get_accName, child, out);
      *out = ::SysAllocString(d->name.c_str());
      return *out ? S_OK : E_OUTOFMEMORY;
    });
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* out) override {
    if (!out) return E_POINTER;
    return Answering([&]() -> HRESULT {
      const auto d = Own(child);
      if (!d) return Standard(&IAccessible::get_accRole, child, out);
      out->vt = VT_I4;
      out->lVal = d->role;
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* out) override {
    if (!out) return E_POINTER;
    return Answering([&]() -> HRESULT {
      const auto d = Own(child);
      if (!d) return Standard(&IAccessible::get_accState, child, out);
      out->vt = VT_I4;
      out->lVal = static_cast<LONG>(d->state);
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* out) override {
    if (!out) return E_POINTER;
    return Answering([&]() -> HRESULT {
      const auto d = Own(child);
      if (!d || d->value.empty()) return Standard(&IAccessible::get_accValue, child, out);
      *out = ::SysAllocString(d->value.c_str());
      return *out ? S_OK : E_OUTOFMEMORY;
    });
  }

  // ... and the rest as the system answers it for the window.
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** out) override {
    return Alive() ? standard_->get_accParent(out) : CO_E_OBJNOTCONNECTED;
  }
  HRESULT STDMETHODCALLTYPE get_accChildCount(long* out) override {
    return Alive() ? standard_->get_accChildCount(out) : CO_E_OBJNOTCONNECTED;
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override {
    return Alive() ? standard_->get_accChild(child, out) : CO_E_OBJNOTCONNECTED;
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* out) override {
    return Standard(&IAccessible::get_accDescription, child, out);
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* out) override {
    return Standard(&IAccessible::get_accHelp, child, out);
  }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override {
    return Alive() ? standard_->get_accHelpTopic(file, child, topic) : CO_E_OBJNOTCONNECTED;
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* out) override {
    return Standard(&IAccessible::get_accKeyboardShortcut, child, out);
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* out) override {
    return Alive() ? standard_->get_accFocus(out) : CO_E_OBJNOTCONNECTED;
  }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* out) override {
    return Alive() ? standard_->get_accSelection(out) : CO_E_OBJNOTCONNECTED;
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* out) override {
    return Standard(&IAccessible::get_accDefaultAction, child, out);
  }
  HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override {
    return Alive() ? standard_->accSelect(flags, child) : CO_E_OBJNOTCONNECTED;
  }
  HRESULT STDMETHODCALLTYPE accLocation(long* x, long* y, long* w, long* h,
                                        VARIANT child) override {
    return Alive() ? standard_->accLocation(x, y, w, h, child) : CO_E_OBJNOTCONNECTED;
  }
  HRESULT STDMETHODCALLTYPE accNavigate(long dir, VARIANT start, VARIANT* out) override {
    return Alive() ? standard_->accNavigate(dir, start, out) : CO_E_OBJNOTCONNECTED;
  }
  HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* out) override {
    return Alive() ? standard_->accHitTest(x, y, out) : CO_E_OBJNOTCONNECTED;
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
    return Alive() ? standard_->accDoDefaultAction(child) : CO_E_OBJNOTCONNECTED;
  }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

 private:
  ~ControlAccessible() = default;

  // A reader's question comes through the system's COM code, with no handler
  // of ours on the stack, and on x86 no exception can pass back through it:
  // running out of memory while the control describes itself is an answer.
  template <typename Answer>
  static HRESULT Answering(Answer&& answer) {
    try {
      return answer();
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    } catch (const Error&) {
      return E_FAIL;
    }
  }

  bool Alive() const { return link_->control != nullptr && ::IsWindow(hwnd_); }

  // The control's own description when the question is about the window
  // itself and the control is still there.
  std::optional<ui::Accessible> Own(const VARIANT& child) const {
    if (!Alive() || child.vt != VT_I4 || child.lVal != CHILDID_SELF) return std::nullopt;
    const ui::Control& control = *link_->control;
    return control.describe ? control.describe() : std::nullopt;
  }

  template <typename Out>
  HRESULT Standard(HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, Out*), VARIANT child,
                   Out* out) {
    if (!Alive()) return CO_E_OBJNOTCONNECTED;
    return (standard_.Get()->*get)(child, out);
  }

  long refs_ = 1;
  std::shared_ptr<AccessibleLink> link_;
  HWND hwnd_;
  Microsoft::WRL::ComPtr<IAccessible> standard_;
};

}  // namespace

bool AnswerGetObject(ui::Control& control, std::shared_ptr<AccessibleLink>& link, HWND hwnd,
                     WPARAM wp, LPARAM lp, LRESULT* result) {
  if (static_cast<LONG>(lp) != OBJID_CLIENT || !control.describe || !control.describe())
    return false;
  Microsoft::WRL::ComPtr<IAccessible> standard;
  if (FAILED(::CreateStdAccessibleObject(hwnd, OBJID_CLIENT, IID_IAccessible,
                                         reinterpret_cast<void**>(standard.GetAddressOf()))))
    return false;
  if (!link) link = std::make_shared<AccessibleLink>(AccessibleLink{&control});
  Microsoft::WRL::ComPtr<ControlAccessible> object;
  object.Attach(new ControlAccessible(link, hwnd, std::move(standard)));
  // The result holds its own reference until the reader takes the object.
  *result = ::LresultFromObject(IID_IAccessible, wp, static_cast<IAccessible*>(object.Get()));
  return true;
}

}  // namespace veltrane::win32::detail
