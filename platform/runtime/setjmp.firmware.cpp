// setjmp and longjmp for libpng's error handling (FreeType's PNG glyph loader sets a jump point on
// every load). The jump buffer layout is ours: only these two functions read it.
//   0: rbx  8: rbp  16: r12  24: r13  32: r14  40: r15  48: rsp after return  56: return address
asm(R"(
  .text
  .globl _setjmp, setjmp
  .hidden _setjmp, setjmp
  .type _setjmp, @function
  .type setjmp, @function
_setjmp:
setjmp:
  movq %rbx, 0(%rdi)
  movq %rbp, 8(%rdi)
  movq %r12, 16(%rdi)
  movq %r13, 24(%rdi)
  movq %r14, 32(%rdi)
  movq %r15, 40(%rdi)
  leaq 8(%rsp), %rdx
  movq %rdx, 48(%rdi)
  movq (%rsp), %rdx
  movq %rdx, 56(%rdi)
  xorl %eax, %eax
  ret

  .globl __longjmp_chk, longjmp
  .hidden __longjmp_chk, longjmp
  .type __longjmp_chk, @function
  .type longjmp, @function
__longjmp_chk:
longjmp:
  movl %esi, %eax
  testl %eax, %eax
  jnz 1f
  incl %eax            /* longjmp(env, 0) returns 1 */
1:
  movq 0(%rdi), %rbx
  movq 8(%rdi), %rbp
  movq 16(%rdi), %r12
  movq 24(%rdi), %r13
  movq 32(%rdi), %r14
  movq 40(%rdi), %r15
  movq 48(%rdi), %rsp
  jmpq *56(%rdi)
)");
