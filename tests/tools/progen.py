#!/usr/bin/env python3
"""progen.py SEED [--avoid-known] [--focus=AREA] [--no-finalize] [--scoped-ifs]

Print one random, well-formed, deterministic Tarnic program for differential
testing of two interpreter builds.  The programs stress the interpreter's state
handling: structures with initialize/duplicate/finalize and inheritance, copies,
pointers, recursion (also mutual), lambdas that read names dynamically,
callables kept in containers and members, every loop kind with break and
continue, early returns from loops and try blocks, exceptions across calls,
namespaces with using, compound assignments on every kind of place, containers
and fibers.  Every step prints what it changed.

Programs are bounded: loops count to small literals, recursion depth is a
small decreasing argument, and a function only calls functions defined before
it (recursive ones excepted), so every program terminates.

--avoid-known   finalizers never read members (keeps the already-known
                finalizer regression from dominating the results).
--focus=AREA    bias the mix: structs, scopes, calls, containers, fibers.
--no-finalize   structures never have a finalize member.
--scoped-ifs    every if and else branch declares a dummy variable, so that it
                has a scope of its own in every build (masks the divergence of
                branches without a scope, to look for other ones).
--imports       every program imports a file it writes inside a fiber, then
                from the main stack (otherwise one in twenty does).
"""
import random
import re
import sys

OUT = "system.out.println"


class Gen:
    def __init__(self, seed, avoid_known=False, focus=None, no_finalize=False, scoped_ifs=False, imports=False):
        self.r = random.Random(seed)
        self.seed = seed
        self.avoid_known = avoid_known
        self.focus = focus
        self.no_finalize = no_finalize
        self.scoped_ifs = scoped_ifs
        self.imports = imports
        self.counter = 0
        self.structs = []          # list of dicts
        self.funcs = []            # list of dicts: name, params(types), ret, level, kind
        self.namespaces = []
        self.lines = []
        self.tags = 0

    # ------------------------------------------------------------------ utils
    def fresh(self, prefix):
        self.counter += 1
        return "%s%d" % (prefix, self.counter)

    def chance(self, p):
        return self.r.random() < p

    def pick(self, seq):
        return self.r.choice(seq)

    def tag(self):
        self.tags += 1
        return "t%d" % self.tags

    # ------------------------------------------------------------- contexts
    # A context is a dict:
    #   frames: list of lists of (name, type)  (innermost last)
    #   kind: 'top' | 'func' | 'method'
    #   struct: struct dict for methods
    #   loop: loop depth (break/continue allowed when > 0)
    #   depth: nesting depth of blocks
    #   ret: return type of the enclosing function ('n', 's', None)
    #   level: level of the enclosing function (calls only to lower levels)
    #   inloop_calls: whether calls must stay cheap (inside loops)
    def new_ctx(self, kind, frames, struct=None, ret=None, level=99):
        return {"frames": frames, "kind": kind, "struct": struct, "loop": 0,
                "depth": 0, "ret": ret, "level": level, "cheap": False,
                "fiber": False, "intry": False}

    def child(self, ctx, **kw):
        c = dict(ctx)
        c["frames"] = ctx["frames"] + [[]]
        c["depth"] = ctx["depth"] + 1
        for k, v in kw.items():
            c[k] = v
        return c

    def visible(self, ctx, ty=None):
        seen = {}
        for fr in ctx["frames"]:
            for (n, t) in fr:
                seen[n] = t
        out = [(n, t) for n, t in seen.items() if t != "dead"]
        if ty is None:
            return out
        if ty == "S*":
            return [(n, t) for n, t in out if t.startswith("S:")]
        if ty == "P*":
            return [(n, t) for n, t in out if t.startswith("P:")]
        if ty == "n":
            # readable numbers: loop counters included
            return [n for n, t in out if t in ("n", "nc")]
        if ty == "nw":
            # writable numbers: never a loop counter or a parameter
            return [n for n, t in out if t == "n"]
        if ty == "s":
            return [n for n, t in out if t in ("s", "sc")]
        if ty == "sw":
            return [n for n, t in out if t == "s"]
        return [n for n, t in out if t == ty]

    def declared_here(self, ctx):
        return set(n for n, _ in ctx["frames"][-1])

    def declare(self, ctx, name, ty):
        ctx["frames"][-1].append((name, ty))

    def kill(self, ctx, name):
        # the variable no longer holds its type (e.g. set to null)
        for fr in ctx["frames"]:
            for i, (n, t) in enumerate(fr):
                if n == name:
                    fr[i] = (n, "dead")

    # ------------------------------------------------------------ expressions
    def lit_num(self):
        if self.chance(0.15):
            return self.pick(["0.5", "1.5", "2.25", "0.125", "3.75"])
        return str(self.r.randint(0, 12))

    def lit_str(self):
        return '"%s"' % self.pick(["a", "b", "xy", "q", "z9", "k", "mm", ""])

    def member_num_exprs(self, ctx):
        out = []
        for n, t in self.visible(ctx):
            if t.startswith("S:"):
                s = self.struct_by_name(t[2:])
                for m in self.all_num_members(s):
                    out.append("%s.%s" % (n, m))
                out.append("%s.get()" % n)
            elif t.startswith("P:"):
                s = self.struct_by_name(t[2:])
                for m in self.all_num_members(s):
                    out.append("%s->%s" % (n, m))
                out.append("%s->get()" % n)
        if ctx["kind"] == "method":
            s = ctx["struct"]
            for m in s["own_num"]:
                out.append(m if self.chance(0.5) else "this." + m)
            for m in self.inherited_num(s):
                out.append("this." + m)
        return out

    def num(self, ctx, d=0):
        r = self.r.random()
        names = self.visible(ctx, "n")
        if d >= 2 or r < 0.25:
            if names and self.chance(0.6):
                return self.pick(names)
            return self.lit_num()
        r = self.r.random()
        if r < 0.30:
            op = self.pick(["+", "-", "*", "+", "-"])
            a = self.num(ctx, d + 1)
            b = self.num(ctx, d + 1) if op != "*" else str(self.r.randint(0, 3))
            return "(%s %s %s)" % (a, op, b)
        if r < 0.36:
            return "(%s / %s)" % (self.num(ctx, d + 1), self.pick(["2", "4", "1", "5"]))
        if r < 0.39:
            return "(%s %% %s)" % (self.num(ctx, d + 1), self.pick(["3", "7", "2"]))
        if r < 0.52:
            mem = self.member_num_exprs(ctx)
            if mem:
                return self.pick(mem)
        if r < 0.66:
            call = self.call_expr(ctx, "n", d)
            if call:
                return call
        if r < 0.72:
            arrs = self.visible(ctx, "a")
            if arrs:
                a = self.pick(arrs)
                if self.chance(0.5):
                    return "%s.size" % a
                return "%s[%d]" % (a, self.r.randint(0, 2))
        if r < 0.76:
            hms = self.visible(ctx, "h")
            if hms:
                return '%s[%s]' % (self.pick(hms), self.pick(['"k1"', '"k2"', '"k3"']))
        if r < 0.82:
            lms = self.visible(ctx, "L")
            if lms:
                return "%s(%s)" % (self.pick(lms), self.num(ctx, d + 1))
        if r < 0.85:
            ss = self.visible(ctx, "s")
            if ss:
                return "%s.size" % self.pick(ss)
        if r < 0.87:
            l0 = self.visible(ctx, "L0")
            if l0:
                return "%s()" % self.pick(l0)
        if r < 0.88:
            lst = self.visible(ctx, "l")
            if lst:
                return "%s.size" % self.pick(lst)
        if r < 0.92:
            return "(%s ? %s : %s)" % (self.cond(ctx, d + 1), self.num(ctx, d + 1), self.num(ctx, d + 1))
        if names:
            return self.pick(names)
        return self.lit_num()

    def str_expr(self, ctx, d=0):
        names = self.visible(ctx, "s")
        r = self.r.random()
        if d >= 2 or r < 0.3:
            if names and self.chance(0.6):
                return self.pick(names)
            return self.lit_str()
        if r < 0.6:
            left = self.pick(names) if names and self.chance(0.5) else self.lit_str()
            return "(%s + %s)" % (left, self.num(ctx, d + 1) if self.chance(0.6) else self.str_expr(ctx, d + 1))
        if r < 0.75:
            call = self.call_expr(ctx, "s", d)
            if call:
                return call
        if r < 0.85:
            objs = self.visible(ctx, "S*")
            if objs:
                n, t = self.pick(objs)
                s = self.struct_by_name(t[2:])
                if s["own_str"]:
                    return "%s.%s" % (n, self.pick(self.all_str_members(s)))
        if r < 0.9:
            return "to_string(%s)" % self.num(ctx, d + 1)
        if names:
            return self.pick(names)
        return self.lit_str()

    def cond(self, ctx, d=0):
        r = self.r.random()
        if d < 2 and r < 0.12:
            return "(%s %s %s)" % (self.cond(ctx, d + 1), self.pick(["&&", "||"]), self.cond(ctx, d + 1))
        if d < 2 and r < 0.17:
            return "!(%s)" % self.cond(ctx, d + 1)
        if r < 0.25:
            ss = self.visible(ctx, "s")
            if ss:
                return "%s == %s" % (self.pick(ss), self.lit_str())
        if r < 0.32:
            hms = self.visible(ctx, "h")
            if hms:
                return '%s.exist(%s)' % (self.pick(hms), self.pick(['"k1"', '"k2"', '"k3"']))
        if r < 0.36:
            fs = [f for f in self.funcs if f["ret"] == "b" and f["level"] < ctx["level"]]
            if fs:
                f = self.pick(fs)
                return "%s(%s)" % (f["name"], self.r.randint(0, 4))
        op = self.pick(["<", ">", "<=", ">=", "==", "!="])
        return "%s %s %s" % (self.num(ctx, d + 1), op, self.num(ctx, d + 1))

    def any_printable(self, ctx):
        r = self.r.random()
        if r < 0.5:
            return self.num(ctx)
        if r < 0.8:
            return self.str_expr(ctx)
        vs = [n for n, t in self.visible(ctx) if t in ("a", "h", "l", "hs") or t.startswith("S:")]
        if vs:
            return self.pick(vs)
        return self.num(ctx)

    def call_expr(self, ctx, ret, d):
        cands = [f for f in self.funcs if f["ret"] == ret and f["level"] < ctx["level"]]
        if not ctx.get("intry"):
            cands = [f for f in cands if f["kind"] != "thrower"]
        if ctx["cheap"]:
            cands = [f for f in cands if f["cost"] <= 3]
        if not cands:
            return None
        f = self.pick(cands)
        args = []
        for pt in f["params"]:
            if pt == "n":
                args.append(self.num(ctx, d + 1) if f["kind"] != "rec" else str(self.r.randint(0, f.get("maxn", 4))))
            elif pt == "s":
                args.append(self.str_expr(ctx, d + 1))
            else:
                args.append(self.num(ctx, d + 1))
        prefix = f.get("ns", "")
        if prefix and self.chance(0.5) and f.get("using"):
            prefix = ""
        elif prefix:
            prefix += "."
        return "%s%s(%s)" % (prefix, f["name"], ", ".join(args))

    # ------------------------------------------------------------ structures
    def struct_by_name(self, name):
        for s in self.structs:
            if s["name"] == name:
                return s
        raise KeyError(name)

    def inherited_num(self, s):
        out = []
        p = s["parent"]
        while p is not None:
            out += p["own_num"]
            p = p["parent"]
        return out

    def all_num_members(self, s):
        return s["own_num"] + self.inherited_num(s)

    def all_str_members(self, s):
        out = list(s["own_str"])
        p = s["parent"]
        while p is not None:
            out += p["own_str"]
            p = p["parent"]
        return out

    def all_methods(self, s):
        out = list(s["methods"])
        p = s["parent"]
        while p is not None:
            for m in p["methods"]:
                if m not in out:
                    out.append(m)
            p = p["parent"]
        return out

    def gen_struct(self, globals_frame):
        name = "S%d" % (len(self.structs) + 1)
        parent = None
        if self.structs and self.chance(0.5):
            parent = self.pick(self.structs)
        s = {"name": name, "parent": parent, "own_num": [], "own_str": [],
             "methods": [], "fin": False, "has_lambda": None}
        L = []
        L.append("struct %s%s" % (name, (" extends " + parent["name"]) if parent else ""))
        body = []
        for _ in range(self.r.randint(1, 2)):
            m = self.fresh("mn")
            s["own_num"].append(m)
            body.append("var %s = %s" % (m, self.lit_num()))
        if self.chance(0.7):
            m = self.fresh("ms")
            s["own_str"].append(m)
            body.append('var %s = "%s"' % (m, name.lower()))
        if self.chance(0.35):
            m = self.fresh("mf")
            s["has_lambda"] = m
            body.append("var %s = [](q) -> q * %d + %d" % (m, self.r.randint(1, 3), self.r.randint(0, 5)))
        ctx_frames = [list(globals_frame), [(m, "n") for m in s["own_num"]] + [(m, "s") for m in s["own_str"]]]
        # temporarily register so method bodies can mention the struct
        self.structs.append(s)
        inherited = self.all_methods(parent) if parent else []
        # special members
        if self.chance(0.45):
            body += self.special_member(s, "initialize", inherited)
        if self.chance(0.45):
            body += self.special_member(s, "duplicate", inherited)
        if self.chance(0.55) and not self.no_finalize:
            body += self.special_member(s, "finalize", inherited)
            s["fin"] = True
        # get() always exists (may be an override)
        own = s["own_num"][0]
        ov = " override" if "get" in inherited else ""
        body.append("function get()%s" % ov)
        if parent and self.chance(0.5):
            body.append("    return %s + this.parent.get()" % own)
        else:
            body.append("    return %s" % own)
        body.append("end")
        if "get" not in s["methods"]:
            s["methods"].append("get")
        # bump(k): compound assignments on members
        ov = " override" if "bump" in inherited else ""
        body.append("function bump(k)%s" % ov)
        mctx = self.new_ctx("method", [list(globals_frame), [(m, "n") for m in s["own_num"]] + [(m, "s") for m in s["own_str"]], [("k", "n")]], struct=s, ret="n", level=1)
        for _ in range(self.r.randint(1, 3)):
            m = self.pick(s["own_num"])
            tgt = m if self.chance(0.5) else "this." + m
            op = self.pick(["+=", "-=", "*=", "+="])
            rhs = "k" if op != "*=" else str(self.r.randint(1, 2))
            body.append("    %s %s %s" % (tgt, op, rhs))
        if s["own_str"] and self.chance(0.6):
            body.append('    %s += "+"' % self.pick(s["own_str"]))
        if parent and self.chance(0.5):
            body.append("    this.parent.bump(k)")
        inh = self.inherited_num(s)
        if inh and self.chance(0.5):
            body.append("    this.%s += 1" % self.pick(inh))
        if self.chance(0.3):
            body.append("    gcount += 1")
        body.append("    return %s" % ("this." + own if self.chance(0.5) else own))
        body.append("end")
        if "bump" not in s["methods"]:
            s["methods"].append("bump")
        # combine(other): calls another instance's methods
        if self.chance(0.6):
            ov = " override" if "combine" in inherited else ""
            body.append("function combine(other)%s" % ov)
            body.append("    %s += other.get()" % own)
            if self.chance(0.5):
                body.append("    other.bump(1)")
            if self.chance(0.4):
                body.append("    this.bump(2)")
            body.append("    return this.get()")
            body.append("end")
            if "combine" not in s["methods"]:
                s["methods"].append("combine")
        # a method with a loop, early return and try
        if self.chance(0.5):
            ov = " override" if "walk" in inherited else ""
            body.append("function walk(k)%s" % ov)
            body.append("    var acc = 0")
            body.append("    for i = 0, i < k, ++i")
            body.append("        acc += i + %s" % own)
            body.append("        if acc > %d" % self.r.randint(5, 30))
            body.append("            return acc")
            body.append("        end")
            body.append("    end")
            body.append("    return acc")
            body.append("end")
            if "walk" not in s["methods"]:
                s["methods"].append("walk")
        if self.chance(0.6):
            ov = " override" if "to_string" in inherited else ""
            body.append("function to_string()%s" % ov)
            parts = ['"%s("' % name] + ['%s' % own]
            if s["own_str"]:
                parts += ['","', s["own_str"][0]]
            parts.append('")"')
            body.append("    return " + " + ".join(parts))
            body.append("end")
            if "to_string" not in s["methods"]:
                s["methods"].append("to_string")
        for b in body:
            L.append("    " + b)
        L.append("end")
        return L

    def special_member(self, s, which, inherited):
        ov = " override" if which in inherited else ""
        own = s["own_num"][0]
        b = []
        if which == "initialize":
            b.append("function initialize()%s" % ov)
            b.append('    %s("init %s " + %s)' % (OUT, s["name"], own))
            if self.chance(0.4):
                b.append("    %s += 1" % own)
            if self.chance(0.3):
                b.append("    gcount += 1")
        elif which == "duplicate":
            b.append("function duplicate(src)%s" % ov)
            b.append('    %s("dup %s " + src.%s)' % (OUT, s["name"], own))
            if self.chance(0.5):
                b.append("    this.%s += 1000" % own)
        else:
            b.append("function finalize()%s" % ov)
            if self.avoid_known:
                b.append('    %s("fin %s")' % (OUT, s["name"]))
            else:
                b.append('    %s("fin %s " + %s)' % (OUT, s["name"], own if self.chance(0.5) else "this." + own))
                if self.chance(0.3):
                    b.append("    gcount += 1")
            if self.chance(0.15) and self.funcs and not self.avoid_known:
                f = self.pick([f for f in self.funcs if f["cost"] <= 2] or self.funcs[:1])
                # finalizers may call functions defined before the structure
                args = ", ".join("1" if p == "n" else '"f"' for p in f["params"])
                if f["kind"] != "rec":
                    b.append("    %s(%s)" % (f["name"], args))
        b.append("end")
        if which not in s["methods"]:
            s["methods"].append(which)
        return b

    # --------------------------------------------------------------- blocks
    def body(self, ctx, n, allow_return=True):
        out = []
        for _ in range(n):
            out += self.stmt(ctx, allow_return)
        return out

    def ind(self, lines, k=1):
        return [("    " * k) + l for l in lines]

    def stmt(self, ctx, allow_return=True):
        w = []
        deep = ctx["depth"] >= 3
        w.append((8, self.s_var))
        w.append((8, self.s_assign))
        w.append((3, self.s_incdec))
        w.append((4, self.s_print))
        if not deep:
            w.append((6, self.s_if))
            w.append((5, self.s_loop))
            w.append((2, self.s_block))
            w.append((3, self.s_try))
            w.append((2, self.s_switch))
        w.append((5, self.s_array))
        w.append((3, self.s_map))
        w.append((2, self.s_list))
        w.append((6 if self.focus == "structs" else 4, self.s_struct))
        w.append((2, self.s_pointer))
        w.append((3, self.s_lambda))
        w.append((4 if self.focus == "calls" else 2, self.s_call))
        if ctx["loop"] > 0:
            w.append((3, self.s_breakcont))
        if allow_return and ctx["kind"] in ("func", "method") and ctx["depth"] > 0:
            w.append((2, self.s_early_return))
        if ctx["kind"] != "method" and not deep:
            w.append((1, self.s_link))
            w.append((1, self.s_binding))
        w.append((5 if self.focus == "scopes" else 2, self.s_namespace))
        if ctx["loop"] > 0:
            w.append((3, self.s_grow))
        if ctx["kind"] != "method" and (ctx["loop"] > 0 or ctx["kind"] == "func"):
            w.append((5 if self.focus == "scopes" else 2, self.s_grow_declare))
        w.append((3 if ctx["loop"] > 0 else 1, self.s_localfunc))
        total = sum(x for x, _ in w)
        p = self.r.random() * total
        for wt, fn in w:
            p -= wt
            if p <= 0:
                res = fn(ctx)
                if res is not None:
                    return res
                break
        return self.s_print(ctx)

    # ---- simple statements
    def s_var(self, ctx):
        here = self.declared_here(ctx)
        r = self.r.random()
        # sometimes shadow an outer name of the same type (dynamic scoping)
        if r < 0.3:
            cands = [n for n in self.visible(ctx, "nw") if n not in here and n.startswith("g")]
            if cands:
                n = self.pick(cands)
                e = self.num(ctx)
                self.declare(ctx, n, "n")
                return ["var %s = %s" % (n, e), "%s(\"%s \" + %s)" % (OUT, n, n)]
        if r < 0.65:
            n = self.fresh("v")
            e = self.num(ctx)
            self.declare(ctx, n, "n")
            return ["var %s = %s" % (n, e), "%s(%s)" % (OUT, n)]
        if r < 0.85:
            n = self.fresh("s")
            e = self.str_expr(ctx)
            self.declare(ctx, n, "s")
            return ["var %s = %s" % (n, e), "%s(%s)" % (OUT, n)]
        n = self.fresh("a")
        elems = [self.num(ctx, 1) for _ in range(self.r.randint(1, 4))]
        self.declare(ctx, n, "a")
        return ["var %s = {%s}" % (n, ", ".join(elems)), "%s(%s)" % (OUT, n)]

    def s_assign(self, ctx):
        r = self.r.random()
        nums = self.visible(ctx, "nw")
        if r < 0.55 and nums:
            n = self.pick(nums)
            op = self.pick(["=", "+=", "-=", "*=", "/=", "+=", "%="])
            if op == "*=":
                rhs = str(self.r.randint(0, 3))
            elif op == "/=":
                rhs = self.pick(["2", "4", "1"])
            elif op == "%=":
                rhs = self.pick(["5", "3"])
            else:
                rhs = self.num(ctx)
            return ["%s %s %s" % (n, op, rhs), "%s(%s)" % (OUT, n)]
        if r < 0.7:
            ss = self.visible(ctx, "sw")
            if ss:
                n = self.pick(ss)
                # never feed a string its own text: doubling in loops explodes
                if self.chance(0.6):
                    rhs = self.num(ctx) if self.chance(0.5) else self.lit_str()
                    return ["%s += %s" % (n, rhs), "%s(%s)" % (OUT, n)]
                rhs = self.str_expr(ctx)
                if n in rhs.replace("(", " ").replace(")", " ").split():
                    rhs = self.lit_str()
                return ["%s = %s" % (n, rhs), "%s(%s)" % (OUT, n)]
        if r < 0.85:
            mem = self.member_num_exprs(ctx)
            mem = [m for m in mem if not m.endswith(")")]
            if mem:
                m = self.pick(mem)
                op = self.pick(["+=", "-=", "=", "*="])
                rhs = self.num(ctx) if op != "*=" else str(self.r.randint(1, 3))
                return ["%s %s %s" % (m, op, rhs), "%s(%s)" % (OUT, m)]
        arrs = self.visible(ctx, "a")
        if arrs:
            a = self.pick(arrs)
            i = self.r.randint(0, 3)
            op = self.pick(["=", "+=", "-="])
            return ["%s[%d] %s %s" % (a, i, op, self.num(ctx)), "%s(%s)" % (OUT, a)]
        return None

    def s_incdec(self, ctx):
        nums = self.visible(ctx, "nw")
        mem = [m for m in self.member_num_exprs(ctx) if not m.endswith(")")]
        cands = nums + mem
        if not cands:
            return None
        n = self.pick(cands)
        form = self.pick(["%s++", "++%s", "%s--", "--%s"]) % n
        if self.chance(0.5):
            return ["%s(%s)" % (OUT, form), "%s(%s)" % (OUT, n)]
        return [form, "%s(%s)" % (OUT, n)]

    def s_print(self, ctx):
        return ["%s(%s)" % (OUT, self.any_printable(ctx))]

    def s_link(self, ctx):
        nums = self.visible(ctx, "nw")
        if not nums:
            return None
        src = self.pick(nums)
        n = self.fresh("lk")
        self.declare(ctx, n, "n")
        return ["link %s = %s" % (n, src), "%s += 3" % n, "%s(\"%s \" + %s + \" \" + %s)" % (OUT, n, src, n)]

    def s_binding(self, ctx):
        a, b = self.fresh("b"), self.fresh("b")
        e1, e2 = self.num(ctx), self.num(ctx)
        self.declare(ctx, a, "n")
        self.declare(ctx, b, "n")
        return ["var (%s, %s) = {%s, %s}" % (a, b, e1, e2),
                "(%s, %s) = {%s, %s}" % (a, b, b, a),
                '%s("" + %s + "," + %s)' % (OUT, a, b)]

    # ---- control flow
    def s_if(self, ctx):
        c = self.cond(ctx)
        n1 = self.r.randint(1, 3)
        c1 = self.child(ctx)
        body1 = self.body(c1, n1)
        out = ["if " + c] + self.ind(body1)
        if self.chance(0.5):
            c2 = self.child(ctx)
            body2 = self.body(c2, self.r.randint(1, 2))
            out += ["else"] + self.ind(body2)
        out.append("end")
        return out

    def s_namespace(self, ctx):
        # A namespace declared where the statement stands (a block, a loop body,
        # a function, a method), used through its name, a copy of it and using.
        ns, inner = self.fresh("N"), self.fresh("NI")
        x, c, f, y = self.fresh("nx"), self.fresh("nc"), self.fresh("nf"), self.fresh("ny")
        a, b = self.r.randint(0, 9), self.r.randint(0, 9)
        L = ["namespace %s" % ns, "    var %s = %d" % (x, a), "    constant %s = %d" % (c, b),
             "    function %s(n)" % f, "        return n + %d" % (a + b), "    end",
             "    namespace %s" % inner, "        var %s = %d" % (y, b), "    end"]
        uses = ["%s(%s.%s)" % (OUT, ns, x), "%s(%s.%s)" % (OUT, ns, c), "%s(%s.%s(%d))" % (OUT, ns, f, b),
                "%s(%s.%s.%s)" % (OUT, ns, inner, y), "%s.%s = %s.%s + 1" % (ns, x, ns, x)]
        if self.chance(0.5):
            wv = self.fresh("nw")
            L.append("    var %s = %s.%s + %d" % (wv, inner, y, a))
            uses.append("%s(%s.%s)" % (OUT, ns, wv))
        L.append("end")
        self.r.shuffle(uses)
        L += uses[:self.r.randint(1, len(uses))]
        r = self.r.random()
        if r < 0.25:
            m = self.fresh("nm")
            L += ["var %s = %s" % (m, ns), "%s(%s.%s)" % (OUT, m, x)]
        elif r < 0.45:
            L += ["using %s" % ns, "%s(%s + %s)" % (OUT, x, c)]
        elif r < 0.6:
            L += ["using %s.%s" % (ns, inner), "%s(%s)" % (OUT, y)]
        return L

    def s_grow(self, ctx):
        # Each call goes deeper than the one before (up to a bound), so the
        # scope stack outgrows its reserve and moves again in later passes of
        # a loop, after the pass's own names were bound once.
        return ["grow_deeper()"]

    def s_localfunc(self, ctx):
        # A function declared where the statement stands (each pass of a loop
        # declares it again), called there; it reads only its parameter.
        f = self.fresh("lf")
        k = self.r.randint(0, 9)
        pre = ["grow_deeper()"] if ctx["loop"] > 0 and self.chance(0.5) else []
        return pre + ["function %s(n)" % f, "    return n * 2 + %d" % k, "end",
                      "%s(%s(%d))" % (OUT, f, self.r.randint(0, 9))]

    def s_grow_declare(self, ctx):
        # A call past 64 scopes deep (the stack of scopes moves), then a
        # function, a structure and a `using` declared where the statement
        # stands: in a loop each pass declares them again.
        f, st, ref = self.fresh("df"), self.fresh("DS"), self.fresh("kr")
        k = self.r.randint(0, 9)
        grow = self.pick(["grow_deeper()", "grow_stack(%d)" % self.r.randint(65, 120)])
        L = [grow, "function %s(n)" % f, "    return n * 3 + %d" % k, "end",
             "struct %s" % st, "    var at = %s" % self.lit_num(), "end"]
        # one `using` of it per scope: a second one would rebind its names
        if "gkit_v" not in self.declared_here(ctx):
            self.declare(ctx, "gkit_v", "kit")
            self.declare(ctx, "gkit_c", "kit")
            if self.chance(0.5):
                L += ["var %s = gkit" % ref, "using %s" % ref]
            else:
                L += ["using gkit"]
        L.append('%s("dg " + %s(%d) + " " + (new %s).at + " " + gkit_v + " " + gkit_c)' % (OUT, f, self.r.randint(0, 5), st))
        if self.chance(0.3):
            L.append(grow)
        return L

    def s_block(self, ctx):
        c1 = self.child(ctx)
        return ["block"] + self.ind(self.body(c1, self.r.randint(1, 4))) + ["end"]

    def s_loop(self, ctx):
        kind = self.pick(["while", "for", "foreach_range", "foreach_arr", "loop_until", "foreach_str", "foreach_map", "loop_break"])
        c1 = self.child(ctx, loop=ctx["loop"] + 1, cheap=True)
        limit = self.r.randint(1, 5)
        if kind == "while":
            i = self.fresh("w")
            self.declare(ctx, i, "nc")
            body = self.body(c1, self.r.randint(1, 3))
            return ["var %s = 0" % i, "while %s < %d" % (i, limit), "    %s += 1" % i] + self.ind(body) + ["end", "%s(\"%s \" + %s)" % (OUT, i, i)]
        if kind == "for":
            i = self.fresh("i")
            c1["frames"][-1].append((i, "nc"))
            c2 = self.child(c1)
            body = self.body(c2, self.r.randint(1, 3))
            step = self.pick(["++%s" % i, "%s++" % i, "%s += 1" % i, "%s += 2" % i])
            return ["for %s = 0, %s < %d, %s" % (i, i, limit, step)] + self.ind(body) + ["end"]
        if kind == "foreach_range":
            i = self.fresh("r")
            c1["frames"][-1].append((i, "n"))
            body = self.body(c1, self.r.randint(1, 3))
            rng = self.pick(["range(%d)" % limit, "range(1, %d)" % (limit + 1), "range(0, %d, 2)" % (limit + 2)])
            return ["foreach %s in %s" % (i, rng)] + self.ind(body) + ["end"]
        if kind == "foreach_arr":
            arrs = self.visible(ctx, "a")
            src = self.pick(arrs) if arrs and self.chance(0.6) else "{%s}" % ", ".join(self.lit_num() for _ in range(limit))
            e = self.fresh("e")
            c1["frames"][-1].append((e, "n"))
            body = self.body(c1, self.r.randint(1, 3))
            # a loop over a visible array must not grow it: use a snapshot copy
            if src in arrs:
                snap = self.fresh("c")
                return ["var %s = %s" % (snap, src), "foreach %s in %s" % (e, snap)] + self.ind(body) + ["end"]
            return ["foreach %s in %s" % (e, src)] + self.ind(body) + ["end"]
        if kind == "foreach_str":
            ch = self.fresh("ch")
            acc = self.fresh("s")
            self.declare(ctx, acc, "s")
            c1["frames"][-1].append((ch, "ch"))
            body = self.body(c1, self.r.randint(0, 2))
            return ['var %s = ""' % acc, 'foreach %s in "%s"' % (ch, self.pick(["abc", "hello", "xy"])),
                    "    %s += %s" % (acc, ch)] + self.ind(body) + ["end", "%s(%s)" % (OUT, acc)]
        if kind == "foreach_map":
            hms = self.visible(ctx, "h")
            if not hms:
                return None
            kv = self.fresh("kv")
            c1["frames"][-1].append((kv, "pair"))
            body = self.body(c1, self.r.randint(0, 2))
            return ["foreach %s in %s" % (kv, self.pick(hms)), '    %s(%s.first + "=" + %s.second)' % (OUT, kv, kv)] + self.ind(body) + ["end"]
        if kind == "loop_until":
            i = self.fresh("u")
            self.declare(ctx, i, "nc")
            body = self.body(c1, self.r.randint(1, 3))
            return ["var %s = 0" % i, "loop", "    %s += 1" % i] + self.ind(body) + ["until %s >= %d" % (i, limit), "%s(\"%s \" + %s)" % (OUT, i, i)]
        # loop with break
        i = self.fresh("u")
        self.declare(ctx, i, "nc")
        body = self.body(c1, self.r.randint(1, 2))
        return ["var %s = 0" % i, "loop", "    %s += 1" % i, "    if %s > %d" % (i, limit), "        break", "    end"] + self.ind(body) + ["end", "%s(\"%s \" + %s)" % (OUT, i, i)]

    def s_breakcont(self, ctx):
        c = self.cond(ctx)
        kw = self.pick(["break", "continue"])
        return ["if " + c, '    %s("%s")' % (OUT, kw), "    " + kw, "end"]

    def s_early_return(self, ctx):
        ret = ctx["ret"]
        if ret == "n":
            v = self.num(ctx)
        elif ret == "s":
            v = self.str_expr(ctx)
        elif ret == "b":
            v = "true"
        else:
            v = None
        c = self.cond(ctx)
        return ["if " + c, "    return" + ((" " + v) if v else ""), "end"]

    def s_try(self, ctx):
        c1 = self.child(ctx, intry=True)
        body = self.body(c1, self.r.randint(0, 2))
        throwers = [f for f in self.funcs if f["kind"] == "thrower" and f["level"] < ctx["level"]]
        if throwers and self.chance(0.6):
            f = self.pick(throwers)
            body.append("%s(%s(%d))" % (OUT, f["name"], self.r.randint(0, 6)))
        else:
            body.append("if " + self.cond(c1))
            body.append('    throw runtime.exception("thrown %s")' % self.tag())
            body.append("end")
        body += self.body(c1, self.r.randint(0, 1))
        e = self.fresh("ex")
        c2 = self.child(ctx, intry=False)
        handler = ['%s("caught " + %s.what)' % (OUT, e)] + self.body(c2, self.r.randint(0, 2))
        return ["try"] + self.ind(body) + ["catch " + e] + self.ind(handler) + ["end"]

    def s_switch(self, ctx):
        nums = self.visible(ctx, "n")
        subj = "to_integer(%s)" % self.pick(nums) if nums else str(self.r.randint(0, 3))
        out = ["switch %s" % subj]
        used = set()
        for _ in range(self.r.randint(1, 3)):
            k = self.r.randint(0, 4)
            if k in used:
                continue
            used.add(k)
            c1 = self.child(ctx)
            out += ["    case %d" % k] + self.ind(self.body(c1, self.r.randint(1, 2)), 2) + ["    end"]
        if self.chance(0.5):
            c1 = self.child(ctx)
            out += ["    default"] + self.ind(self.body(c1, 1), 2) + ["    end"]
        out.append("end")
        return out

    # ---- containers
    def s_array(self, ctx):
        arrs = self.visible(ctx, "a")
        if not arrs:
            return self.s_var(ctx)
        a = self.pick(arrs)
        r = self.r.random()
        if ctx["loop"] >= 2 and r < 0.5:
            # nested loops must not grow arrays without bound
            r = 0.5 + r
        if r < 0.3:
            return ["%s.push_back(%s)" % (a, self.num(ctx)), "%s(%s)" % (OUT, a)]
        if r < 0.4:
            return ["%s.push_front(%s)" % (a, self.num(ctx)), "%s(%s)" % (OUT, a)]
        if r < 0.5:
            return ["if %s.size > 1" % a, "    %s(%s.pop_back())" % (OUT, a), "end", "%s(%s)" % (OUT, a)]
        if r < 0.65:
            cmp = self.pick(["[](x, y) -> x < y", "[](x, y) -> x > y", "cmp_less", "[](x, y) -> x * gsign < y * gsign"])
            return ["%s.sort(%s)" % (a, cmp), "%s(%s)" % (OUT, a)]
        if r < 0.75:
            acc = self.fresh("sum")
            e = self.fresh("e")
            return ["var %s = 0" % acc, "foreach %s in %s" % (e, a), "    %s += %s" % (acc, e), "end", "%s(%s)" % (OUT, acc)]
        if r < 0.85 and ctx["loop"] < 2:
            it = self.fresh("it")
            return ["if %s.size > 0" % a, "    var %s = %s.begin" % (it, a), "    %s.next()" % it,
                    "    %s.insert(%s, %s)" % (a, it, self.num(ctx)), "end", "%s(%s)" % (OUT, a)]
        cp = self.fresh("a")
        e = self.num(ctx)
        self.declare(ctx, cp, "a")
        return ["var %s = %s" % (cp, a), "%s[0] = %s" % (cp, e), "%s(\"%s \" + %s + \" \" + %s)" % (OUT, cp, a, cp)]

    def s_map(self, ctx):
        hms = self.visible(ctx, "h")
        if not hms:
            n = self.fresh("h")
            self.declare(ctx, n, "h")
            return ["var %s = new hash_map" % n, '%s.insert("k1", %s)' % (n, self.num(ctx)), "%s(%s)" % (OUT, n)]
        h = self.pick(hms)
        k = self.pick(['"k1"', '"k2"', '"k3"'])
        r = self.r.random()
        if r < 0.3:
            return ['%s.insert(%s, %s)' % (h, k, self.num(ctx)), "%s(%s)" % (OUT, h)]
        if r < 0.55:
            return ['%s[%s] += %s' % (h, k, self.num(ctx)), "%s(%s)" % (OUT, h)]
        if r < 0.7:
            return ['%s.erase(%s)' % (h, k), "%s(%s)" % (OUT, h)]
        if r < 0.85:
            return ['%s(%s.exist(%s))' % (OUT, h, k), "%s(%s.size)" % (OUT, h)]
        return ["%s(%s.keys())" % (OUT, h), "%s(%s.values())" % (OUT, h)]

    def s_list(self, ctx):
        ls = self.visible(ctx, "l")
        if not ls:
            n = self.fresh("l")
            self.declare(ctx, n, "l")
            return ["var %s = new list" % n, "%s.push_back(%s)" % (n, self.num(ctx)), "%s(%s)" % (OUT, n)]
        l = self.pick(ls)
        r = self.r.random()
        if r < 0.3:
            return ["%s.push_%s(%s)" % (l, self.pick(["back", "front"]), self.num(ctx)), "%s(%s)" % (OUT, l)]
        if r < 0.5:
            return ["if %s.size > 1" % l, "    %s(%s.pop_front())" % (OUT, l), "end", "%s(%s)" % (OUT, l)]
        if r < 0.7:
            it = self.fresh("it")
            return ["var %s = %s.begin" % (it, l), "%s.insert(%s, %s)" % (l, it, self.num(ctx)), "%s(%s)" % (OUT, l)]
        if r < 0.85:
            return ["%s.sort([](x, y) -> x < y)" % l, "%s(%s)" % (OUT, l)]
        return ["%s.reverse()" % l, "%s(%s)" % (OUT, l)]

    # ---- structures and pointers
    def s_struct(self, ctx):
        if not self.structs:
            return None
        objs = self.visible(ctx, "S*")
        r = self.r.random()
        if r < 0.3 or not objs:
            s = self.pick(self.structs)
            n = self.fresh("o")
            self.declare(ctx, n, "S:" + s["name"])
            return ["var %s = new %s" % (n, s["name"]), "%s(%s)" % (OUT, n)]
        n, t = self.pick(objs)
        s = self.struct_by_name(t[2:])
        if r < 0.45:
            return ["%s(%s.bump(%s))" % (OUT, n, self.num(ctx)), "%s(%s)" % (OUT, n)]
        if r < 0.55:
            others = [o for o, _ in objs if o != n]
            if "combine" in self.all_methods(s) and others:
                return ["%s(%s.combine(%s))" % (OUT, n, self.pick(others)), "%s(%s)" % (OUT, n)]
            return ["%s(%s.get())" % (OUT, n)]
        if r < 0.65:
            cp = self.fresh("o")
            self.declare(ctx, cp, t)
            m = self.pick(self.all_num_members(s))
            return ["var %s = %s" % (cp, n), "%s.%s += 7" % (cp, m), '%s("" + %s.%s + " " + %s.%s)' % (OUT, n, m, cp, m)]
        if r < 0.72:
            if "walk" in self.all_methods(s):
                return ["%s(%s.walk(%d))" % (OUT, n, self.r.randint(0, 6))]
            return ["%s(%s.get())" % (OUT, n)]
        if r < 0.78 and s["has_lambda"] is None:
            # a member holding a lambda of an ancestor
            p = s["parent"]
            while p is not None and p["has_lambda"] is None:
                p = p["parent"]
            if p is not None:
                return ["%s(%s.%s(%s))" % (OUT, n, p["has_lambda"], self.num(ctx))]
        if r < 0.78 and s["has_lambda"]:
            return ["%s(%s.%s(%s))" % (OUT, n, s["has_lambda"], self.num(ctx))]
        if r < 0.84 and ctx["loop"] == 0 and n in self.declared_here(ctx):
            # drop the instance: finalize runs now
            self.kill(ctx, n)
            return ['%s("drop %s")' % (OUT, n), "%s = null" % n, '%s("dropped %s")' % (OUT, n)]
        if r < 0.9:
            arr = self.fresh("oa")
            self.declare(ctx, arr, "oa")
            return ["var %s = {}" % arr, "%s.push_back(%s)" % (arr, n), "%s.push_back(%s)" % (arr, n),
                    "%s[0].bump(%d)" % (arr, self.r.randint(1, 5)), "%s(%s)" % (OUT, arr), "%s(%s)" % (OUT, n)]
        m = self.pick(self.all_num_members(s))
        return ["%s.%s = %s.%s * 2 + 1" % (n, m, n, m), "%s(%s.%s)" % (OUT, n, m)]

    def s_pointer(self, ctx):
        if not self.structs:
            return None
        ptrs = self.visible(ctx, "P*")
        r = self.r.random()
        if r < 0.35 or not ptrs:
            s = self.pick(self.structs)
            n = self.fresh("p")
            self.declare(ctx, n, "P:" + s["name"])
            return ["var %s = gcnew %s" % (n, s["name"]), "%s(*%s)" % (OUT, n)]
        n, t = self.pick(ptrs)
        s = self.struct_by_name(t[2:])
        m = self.pick(self.all_num_members(s))
        if r < 0.55:
            return ["%s->%s += %s" % (n, m, self.num(ctx)), "%s(%s->%s)" % (OUT, n, m)]
        if r < 0.7:
            return ["%s(%s->bump(%d))" % (OUT, n, self.r.randint(0, 4)), "%s(*%s)" % (OUT, n)]
        if r < 0.8:
            q = self.fresh("p")
            self.declare(ctx, q, t)
            return ["var %s = %s" % (q, n), "%s->%s *= 2" % (q, m), '%s("" + %s->%s + " " + %s->%s)' % (OUT, n, m, q, m)]
        if r < 0.9:
            c = self.fresh("o")
            self.declare(ctx, c, "S:" + s["name"])
            return ["var %s = *%s" % (c, n), "%s.%s -= 1" % (c, m), '%s("" + %s->%s + " " + %s.%s)' % (OUT, n, m, c, m)]
        v = self.visible(ctx, "nw")
        if v:
            x = self.pick(v)
            q = self.fresh("np")
            return ["var %s = &%s" % (q, x), "*%s = *%s + %d" % (q, q, self.r.randint(1, 5)), "%s(%s)" % (OUT, x)]
        return None

    # ---- lambdas and calls
    def s_lambda(self, ctx):
        r = self.r.random()
        if r < 0.4 or not self.visible(ctx, "L"):
            n = self.fresh("lm")
            inner = self.pick(["q * %d + %s" % (self.r.randint(1, 3), self.pick(["gk", "q", "1"])),
                               "(q < 3 || q > 40) ? q : self(q - 1) + 1",
                               "q + gk"])
            if ctx["kind"] == "method":
                inner = inner.replace("gk", "2")
            self.declare(ctx, n, "L")
            return ["var %s = [](q) -> %s" % (n, inner), "%s(%s(%d))" % (OUT, n, self.r.randint(0, 6))]
        lms = self.visible(ctx, "L")
        lm = self.pick(lms)
        if r < 0.55:
            hn = self.fresh("hf")
            self.declare(ctx, hn, "hf")
            return ["var %s = new hash_map" % hn, '%s.insert("f", %s)' % (hn, lm),
                    '%s.insert("g", [](q) -> q - 1)' % hn,
                    '%s(%s["f"](%d) + %s["g"](%d))' % (OUT, hn, self.r.randint(0, 5), hn, self.r.randint(0, 5))]
        if r < 0.7:
            an = self.fresh("fa")
            self.declare(ctx, an, "fa")
            return ["var %s = {%s, [](q) -> q * q}" % (an, lm), "%s.push_back(%s)" % (an, lm),
                    "%s(%s[0](3) + %s[1](%d) + %s[2](1))" % (OUT, an, an, self.r.randint(0, 4), an)]
        if r < 0.8:
            cp = self.fresh("lm")
            self.declare(ctx, cp, "L")
            how = self.pick(["%s", "clone(%s)", "%s"])
            return ["var %s = %s" % (cp, how % lm), "%s(%s(2) + %s(3))" % (OUT, cp, lm)]
        if r < 0.9 and ctx["kind"] != "method":
            # a lambda without parameters reads the caller's names
            n = self.fresh("pk")
            nums = self.visible(ctx, "n")
            if not nums:
                return None
            x = self.pick(nums)
            self.declare(ctx, n, "L0")
            return ["var %s = []() -> %s * 2" % (n, x), "%s(%s())" % (OUT, n)]
        return ["%s(%s(%s))" % (OUT, lm, self.num(ctx))]

    def s_call(self, ctx):
        r = self.r.random()
        if r < 0.6:
            e = self.call_expr(ctx, self.pick(["n", "s", "n"]), 0)
            if e:
                return ["%s(%s)" % (OUT, e)]
        if r < 0.8:
            cands = [f for f in self.funcs if f["ret"] is None and f["level"] < ctx["level"] and (not ctx["cheap"] or f["cost"] <= 3)]
            if cands:
                f = self.pick(cands)
                args = ", ".join(self.num(ctx) if p == "n" else self.str_expr(ctx) for p in f["params"])
                return ["%s(%s)" % (f["name"], args)]
        nums = self.visible(ctx, "nw")
        if nums and self.chance(0.5):
            n = self.pick(nums)
            return ["nudge(%s)" % n, "%s(%s)" % (OUT, n)]
        tmp = self.fresh("xs")
        self.declare(ctx, tmp, "xs")
        return ["var %s = gather(%s, %s)" % (tmp, self.num(ctx), self.str_expr(ctx)), "show_all(%s...)" % tmp,
                "show_all(0, %s..., %s)" % (tmp, self.num(ctx))]

    # ------------------------------------------------------------ functions
    def gen_function(self, globals_frame):
        level = len(self.funcs) + 2
        r = self.r.random()
        if r < 0.18:
            return self.gen_rec(level)
        if r < 0.28:
            return self.gen_mutual(level)
        if r < 0.38:
            return self.gen_thrower(level)
        if r < 0.48:
            return self.gen_dyn(level, globals_frame)
        name = self.fresh("f")
        nparams = self.r.randint(0, 3)
        params = []
        ptypes = []
        for _ in range(nparams):
            t = self.pick(["n", "n", "s"])
            params.append(self.fresh("p"))
            ptypes.append(t)
        ret = self.pick(["n", "n", "s", None])
        frames = [list(globals_frame), [(p, t + "c") for p, t in zip(params, ptypes)]]
        ctx = self.new_ctx("func", frames, ret=ret, level=level)
        body = self.body(ctx, self.r.randint(2, 4))
        if ret == "n":
            body.append("return %s" % self.num(ctx))
        elif ret == "s":
            body.append("return %s" % self.str_expr(ctx))
        cost = 1 + sum(1 for l in body if "(" in l)
        f = {"name": name, "params": ptypes, "ret": ret, "level": level, "kind": "plain", "cost": min(cost, 9)}
        self.funcs.append(f)
        return ["function %s(%s)" % (name, ", ".join(params))] + self.ind(body) + ["end"]

    def gen_rec(self, level):
        name = self.fresh("rec")
        style = self.r.randint(0, 3)
        L = ["function %s(n, acc)" % name]
        L.append("    if n <= 0")
        L.append("        return acc")
        L.append("    end")
        L.append("    var t = acc + n * %d" % self.r.randint(1, 3))
        if style == 0:
            L.append("    var r = %s(n - 1, t)" % name)
            L.append('    %s("rec %s " + n + " " + r)' % (OUT, name))
            L.append("    return r + gk")
        elif style == 1:
            L.append("    var total = 0")
            L.append("    for j = 0, j < 2, ++j")
            L.append("        var part = %s(n - 1, t + j)" % name)
            L.append("        total += part")
            L.append("        if total > 40")
            L.append("            return total")
            L.append("        end")
            L.append("    end")
            L.append("    return total")
        elif style == 2:
            L.append("    try")
            L.append("        if n == %d" % self.r.randint(1, 3))
            L.append('            throw runtime.exception("depth " + n)')
            L.append("        end")
            L.append("        return %s(n - 1, t) + 1" % name)
            L.append("    catch e")
            L.append('        %s("rec caught " + e.what)' % OUT)
            L.append("        return t")
            L.append("    end")
        else:
            L.append("    var gk = n")
            L.append("    var r = %s(n - 1, t) + peek_gk()" % name)
            L.append("    return r")
        L.append("end")
        f = {"name": name, "params": ["n", "n"], "ret": "n", "level": level, "kind": "rec", "maxn": 4, "cost": 8}
        self.funcs.append(f)
        return L

    def gen_mutual(self, level):
        a, b = self.fresh("ev"), self.fresh("od")
        L = ["function %s(n)" % a,
             "    if n <= 0",
             "        return 0",
             "    end",
             "    var here = n * 2",
             "    return %s(n - 1) + here" % b,
             "end",
             "function %s(n)" % b,
             "    if n <= 0",
             "        return 1",
             "    end",
             "    var here = n + 100",
             "    var got = %s(n - 1)" % a,
             "    return got - here + peek_here()",
             "end"]
        self.funcs.append({"name": a, "params": ["n"], "ret": "n", "level": level, "kind": "rec", "maxn": 5, "cost": 6})
        self.funcs.append({"name": b, "params": ["n"], "ret": "n", "level": level, "kind": "rec", "maxn": 5, "cost": 6})
        return L

    def gen_thrower(self, level):
        name = self.fresh("thr")
        lim = self.r.randint(1, 4)
        L = ["function %s(n)" % name,
             "    var before = n",
             "    for i = 0, i < n, ++i",
             "        if i == %d" % lim,
             '            throw runtime.exception("%s at " + i)' % name,
             "        end",
             "    end",
             "    return before * 10",
             "end"]
        self.funcs.append({"name": name, "params": ["n"], "ret": "n", "level": level, "kind": "thrower", "cost": 2})
        return L

    def gen_dyn(self, level, globals_frame):
        # a function that defines a local named like a global and calls a
        # function that reads that name dynamically
        name = self.fresh("dyn")
        L = ["function %s(x)" % name]
        style = self.r.randint(0, 2)
        if style == 0:
            L += ["    var gk = x + 1", "    var a = peek_gk()", "    var gk2 = gk * 2", "    return a + peek_gk()"]
        elif style == 1:
            L += ["    var r = peek_gk()", "    if x > 2", "        var gk = 50", "        r += peek_gk()", "    end",
                  "    return r + peek_gk()"]
        else:
            L += ["    var r = 0", "    for i = 0, i < 3, ++i", "        r += peek_gk()", "        var gk = i * 10 + x", "        r += peek_gk()",
                  "    end", "    return r"]
        L.append("end")
        self.funcs.append({"name": name, "params": ["n"], "ret": "n", "level": level, "kind": "plain", "cost": 3})
        return L

    # ------------------------------------------------------------- fibers
    def gen_fiber_part(self):
        name = self.fresh("fb")
        declares = []
        if self.chance(0.5):
            # the fiber's stack outgrows its reserve, then the pass declares
            declares = ["        grow_stack(%d)" % self.r.randint(65, 90),
                        "        function %s_g(n)" % name, "            return n + i", "        end",
                        "        struct %s_S" % name, "            var at = i", "        end",
                        "        using gkit",
                        '        ftrace += "d" + %s_g(1) + (new %s_S).at + gkit_c + ";"' % (name, name)]
        L = ["function %s_body(a, b)" % name,
             "    var acc = a",
             "    for i = 0, i < b, ++i",
             "        acc += i"] + declares + [
             "        if i == 1",
             "            var inner = acc * 2",
             '            ftrace += "i" + inner + ";"',
             "        end",
             '        ftrace += "y" + acc + ";"',
             "        fiber.yield()",
             "    end",
             "    return acc + peek_gk()",
             "end",
             "function %s_drive(f)" % name,
             "    var gk = 1000",
             "    var n = 0",
             "    while !f.is_finished()",
             "        f.resume()",
             "        n += 1",
             "    end",
             "    return n",
             "end",
             "var %s = fiber.create(%s_body, %d, %d)" % (name, name, self.r.randint(0, 5), self.r.randint(1, 4)),
             "%s.resume()" % name,
             "%s(ftrace)" % OUT,
             "%s(%s_drive(%s))" % (OUT, name, name),
             "%s(ftrace)" % OUT,
             "%s(%s.return_value())" % (OUT, name)]
        return L

    def gen_fiber_import(self):
        # A source file the program writes, imported inside a fiber (whose
        # caller has a local named like one of the file's globals), then
        # from the main stack.
        name = self.fresh("fi")
        lib = "%s_lib.tn" % name
        v, c = self.r.randint(0, 9), self.r.randint(0, 9)
        text = "var lib_v = %d\\nconstant lib_c = %d\\nfunction lib_f(n)\\n    return n * 2 + lib_v\\nend\\n" % (v, c)
        L = ['var %s_out = iostream.ofstream("%s")' % (name, lib),
             '%s_out.print("%s")' % (name, text),
             "%s_out.flush()" % name,
             "%s_out = null" % name,
             "function %s_body(k)" % name,
             '    var lib_v = "mine"',
             '    var m = context.source_import("%s")' % lib,
             "    fiber.yield()",
             '    %s("fiber import " + m.lib_f(k) + " " + m.lib_c + " " + lib_v)' % OUT,
             "    return m.lib_v",
             "end",
             "var %s = fiber.create(%s_body, %d)" % (name, name, self.r.randint(0, 5)),
             "while !%s.is_finished()" % name,
             "    %s.resume()" % name,
             "end",
             "%s(%s.return_value())" % (OUT, name),
             'var %s_m = context.source_import("%s")' % (name, lib),
             '%s("main import " + %s_m.lib_f(1) + " " + %s_m.lib_c)' % (OUT, name, name)]
        return L

    # ------------------------------------------------------------- program
    def program(self):
        L = ["# progen seed %s" % self.seed]
        g = []  # global frame
        L += ["var gk = %d" % self.r.randint(1, 5), "var gsign = 1", "var gcount = 0", 'var ftrace = ""']
        g += [("gk", "n"), ("gsign", "n"), ("gcount", "n"), ("ftrace", "s")]
        prelude_at = len(L)
        for _ in range(self.r.randint(1, 3)):
            n = self.fresh("g")
            L.append("var %s = %s" % (n, self.lit_num()))
            g.append((n, "n"))
        n = self.fresh("gs")
        L.append('var %s = "%s"' % (n, self.pick(["start", "x", ""])))
        g.append((n, "s"))
        n = self.fresh("ga")
        L.append("var %s = {%s}" % (n, ", ".join(self.lit_num() for _ in range(self.r.randint(1, 4)))))
        g.append((n, "a"))
        if self.chance(0.6):
            n = self.fresh("gh")
            L += ["var %s = new hash_map" % n, '%s.insert("k1", 1)' % n]
            g.append((n, "h"))
        # functions first: finalizers may call them
        nf = self.r.randint(1, 2)
        for _ in range(nf):
            L += self.gen_function(g)
        nstruct = self.r.randint(0, 2) if self.focus != "structs" else self.r.randint(2, 3)
        for _ in range(nstruct):
            L += self.gen_struct(g)
        for _ in range(self.r.randint(0, 2)):
            L += self.gen_function(g)
        if self.chance(0.3):
            ns = self.fresh("ns")
            vn = self.fresh("nv")
            fn = self.fresh("nf")
            L += ["namespace %s" % ns, "    var %s = %d" % (vn, self.r.randint(0, 9)),
                  "    function %s(z)" % fn, "        return z * 2 + gk", "    end", "end"]
            using = self.chance(0.5)
            if using:
                L.append("using %s" % ns)
            self.funcs.append({"name": fn, "params": ["n"], "ret": "n", "level": 1, "kind": "plain", "cost": 1, "ns": ns, "using": using})
            L.append("%s(%s.%s(3))" % (OUT, ns, fn))
            L.append("%s.%s += 1" % (ns, vn))
            L.append("%s(%s.%s)" % (OUT, ns, vn))
            if using:
                L.append("%s(%s)" % (OUT, vn))
        if self.focus == "fibers" or self.chance(0.15):
            L += self.gen_fiber_part()
        ctx = self.new_ctx("top", [g], level=999)
        ntop = self.r.randint(4, 10)
        for _ in range(ntop):
            r = self.r.random()
            if r < 0.3:
                # a block of work inside a function called twice
                fname = self.fresh("job")
                fctx = self.new_ctx("func", [ctx["frames"][0], [("n", "nc")]], ret="n", level=999)
                body = self.body(fctx, self.r.randint(2, 4))
                body.append("return %s" % self.num(fctx))
                L += ["function %s(n)" % fname] + self.ind(body) + ["end"]
                L.append("%s(%s(%d))" % (OUT, fname, self.r.randint(0, 4)))
                L.append("%s(%s(%d))" % (OUT, fname, self.r.randint(0, 4)))
            else:
                L += self.stmt(ctx)
        # last, so that a failing import hides nothing else
        if self.imports or self.chance(0.05):
            L += self.gen_fiber_import()
        L.append('%s("end " + gcount)' % OUT)
        if self.scoped_ifs:
            out = []
            for l in L:
                out.append(l)
                t = l.strip()
                if t.startswith("if ") or t == "else":
                    out.append(" " * (len(l) - len(l.lstrip(" ")) + 4) + "var %s = 0" % self.fresh("zz"))
            L = out
        text = "\n".join(L[prelude_at:])
        helpers = {"peek_gk": ["function peek_gk()", "    return gk", "end"],
                   "peek_here": ["function peek_here()", "    return here", "end"],
                   "cmp_less": ["function cmp_less(x, y)", "    return x < y", "end"],
                   "grow_deeper": ["var grow_depth = 10", "function grow_stack(n)", "    if n > 0", "        grow_stack(n - 1)",
                                   "    end", "end", "function grow_deeper()", "    if grow_depth < 160",
                                   "        grow_depth += 30", "    end", "    grow_stack(grow_depth)", "end"],
                   "nudge": ["function nudge(v)", "    v += 1", "end"],
                   "gkit": ["namespace gkit", "    var gkit_v = 5", "    constant gkit_c = 7", "end"],
                   "gather": ["function gather(...xs)", "    return xs", "end"],
                   "show_all": ["function show_all(...xs)", "    foreach x in xs", "        system.out.print(x)",
                                "        system.out.print(' ')", "    end", "    system.out.println(\"\")", "end"]}
        pre = []
        if "grow_stack(" in text:
            text += " grow_deeper"
        for name, body in helpers.items():
            # a helper is named in a call or passed as a value (a comparator)
            if re.search(r"\b%s\b" % name, text):
                pre += body
        L[prelude_at:prelude_at] = pre
        for n, t in self.visible(ctx):
            if t in ("n", "s", "a", "h"):
                L.append("%s(%s)" % (OUT, n))
        return L


def main():
    args = sys.argv[1:]
    if not args:
        print(__doc__)
        sys.exit(2)
    seed = int(args[0])
    avoid = "--avoid-known" in args
    focus = None
    for a in args:
        if a.startswith("--focus="):
            focus = a.split("=", 1)[1]
    g = Gen(seed, avoid, focus, "--no-finalize" in args, "--scoped-ifs" in args, "--imports" in args)
    print("\n".join(g.program()))


if __name__ == "__main__":
    main()
