// The built-in live templates and surround-with templates, in the editor's snippet syntax.

export interface Snippet {
  prefix: string;
  description: string;
  body: string;
  user: boolean;
}

type Row = [prefix: string, description: string, lines: string[]];

const t = (rows: Row[]): Snippet[] => rows.map(([prefix, description, lines]) => ({ prefix, description, body: lines.join('\n'), user: false }));

const go: Row[] = [
  ['main', 'package main + func main', ['package main', '', 'import "fmt"', '', 'func main() {', '\tfmt.Println("${1:hello}")$0', '}']],
  ['fn', 'función', ['func ${1:name}(${2}) ${3:error} {', '\t$0', '}']],
  ['meth', 'método', ['func (${1:r} *${2:Type}) ${3:Name}(${4}) ${5:error} {', '\t$0', '}']],
  ['iferr', 'if err != nil return', ['if err != nil {', '\treturn ${1:err}', '}']],
  ['errw', 'return fmt.Errorf con %w', ['return fmt.Errorf("${1:contexto}: %w", ${2:err})']],
  ['if', 'if', ['if ${1:cond} {', '\t$0', '}']],
  ['ifel', 'if / else', ['if ${1:cond} {', '\t$2', '} else {', '\t$0', '}']],
  ['for', 'for clásico', ['for ${1:i} := 0; ${1:i} < ${2:n}; ${1:i}++ {', '\t$0', '}']],
  ['forr', 'for range', ['for ${1:_}, ${2:v} := range ${3:items} {', '\t$0', '}']],
  ['sw', 'switch', ['switch ${1:x} {', 'case ${2:valor}:', '\t$0', 'default:', '}']],
  ['sel', 'select', ['select {', 'case ${1:v} := <-${2:ch}:', '\t$0', 'case <-${3:ctx}.Done():', '\treturn ${3:ctx}.Err()', '}']],
  ['st', 'struct', ['type ${1:Name} struct {', '\t$0', '}']],
  ['iface', 'interface', ['type ${1:Name} interface {', '\t${2:Method}() ${3:error}$0', '}']],
  ['gor', 'goroutine', ['go func() {', '\t$0', '}()']],
  ['wg', 'sync.WaitGroup', ['var wg sync.WaitGroup', 'wg.Add(1)', 'go func() {', '\tdefer wg.Done()', '\t$0', '}()', 'wg.Wait()']],
  ['mu', 'mutex lock/unlock', ['${1:mu}.Lock()', 'defer ${1:mu}.Unlock()', '$0']],
  ['pl', 'fmt.Println', ['fmt.Println($0)']],
  ['pf', 'fmt.Printf', ['fmt.Printf("${1:%v}\\n", ${2:x})$0']],
  ['test', 'func TestXxx', ['func Test${1:Name}(t *testing.T) {', '\t$0', '}']],
  ['tt', 'test por tabla', [
    'func Test${1:Name}(t *testing.T) {', '\ttests := []struct {', '\t\tname string', '\t\tin   ${2:string}', '\t\twant ${3:string}',
    '\t}{', '\t\t{name: "${4:basic}"},', '\t}', '\tfor _, tc := range tests {', '\t\tt.Run(tc.name, func(t *testing.T) {',
    '\t\t\tif got := ${5:fn}(tc.in); got != tc.want {', '\t\t\t\tt.Errorf("got %v, want %v", got, tc.want)', '\t\t\t}', '\t\t})', '\t}', '}$0',
  ]],
  ['bench', 'benchmark', ['func Benchmark${1:Name}(b *testing.B) {', '\tfor i := 0; i < b.N; i++ {', '\t\t$0', '\t}', '}']],
  ['hf', 'http.HandlerFunc', ['func ${1:handler}(w http.ResponseWriter, r *http.Request) {', '\t$0', '}']],
  ['json', 'tag json', ['`json:"${1:name}${2:,omitempty}"`$0']],
  ['ctx', 'context con timeout', ['ctx, cancel := context.WithTimeout(${1:context.Background()}, ${2:5*time.Second})', 'defer cancel()', '$0']],
];

const java: Row[] = [
  ['psvm', 'public static void main', ['public static void main(String[] args) {', '\t$0', '}']],
  ['main', 'clase con main', ['public class ${1:${TM_FILENAME_BASE}} {', '\tpublic static void main(String[] args) {', '\t\t$0', '\t}', '}']],
  ['sout', 'System.out.println', ['System.out.println($0);']],
  ['souf', 'System.out.printf', ['System.out.printf("${1:%s}%n", ${2:x});$0']],
  ['serr', 'System.err.println', ['System.err.println($0);']],
  ['fori', 'for con índice', ['for (int ${1:i} = 0; ${1:i} < ${2:n}; ${1:i}++) {', '\t$0', '}']],
  ['iter', 'for-each', ['for (${1:var} ${2:item} : ${3:items}) {', '\t$0', '}']],
  ['if', 'if', ['if (${1:cond}) {', '\t$0', '}']],
  ['ifel', 'if / else', ['if (${1:cond}) {', '\t$2', '} else {', '\t$0', '}']],
  ['while', 'while', ['while (${1:cond}) {', '\t$0', '}']],
  ['try', 'try / catch', ['try {', '\t$1', '} catch (${2:Exception} e) {', '\t${3:throw new RuntimeException(e);}', '}$0']],
  ['twr', 'try-with-resources', ['try (${1:var} ${2:res} = ${3:open()}) {', '\t$0', '}']],
  ['cls', 'class', ['public class ${1:${TM_FILENAME_BASE}} {', '\t$0', '}']],
  ['intf', 'interface', ['public interface ${1:${TM_FILENAME_BASE}} {', '\t$0', '}']],
  ['rec', 'record', ['public record ${1:${TM_FILENAME_BASE}}(${2:String name}) {', '\t$0', '}']],
  ['enum', 'enum', ['public enum ${1:${TM_FILENAME_BASE}} {', '\t${2:A, B};$0', '}']],
  ['meth', 'método', ['${1:public} ${2:void} ${3:name}(${4}) {', '\t$0', '}']],
  ['ctor', 'constructor', ['public ${1:${TM_FILENAME_BASE}}(${2}) {', '\t$0', '}']],
  ['lam', 'lambda', ['(${1:x}) -> ${2:x}$0']],
  ['stream', 'stream().filter().map()', ['${1:items}.stream()', '\t.filter(${2:x} -> ${3:true})', '\t.map(${2:x} -> ${4:x})', '\t.toList();$0']],
  ['swe', 'switch expression', ['var ${1:r} = switch (${2:x}) {', '\tcase ${3:A} -> ${4:1};', '\tdefault -> ${5:0};', '};$0']],
  ['test', 'JUnit 5 @Test', ['@Test', 'void ${1:name}() {', '\t$0', '}']],
];

const php: Row[] = [
  ['php', '<?php declare(strict_types=1)', ['<?php', '', 'declare(strict_types=1);', '', '$0']],
  ['ns', 'namespace', ['namespace ${1:App};', '$0']],
  ['cls', 'class', ['final class ${1:${TM_FILENAME_BASE}}', '{', '\t$0', '}']],
  ['intf', 'interface', ['interface ${1:${TM_FILENAME_BASE}}', '{', '\t$0', '}']],
  ['trait', 'trait', ['trait ${1:${TM_FILENAME_BASE}}', '{', '\t$0', '}']],
  ['enum', 'enum respaldado', ['enum ${1:${TM_FILENAME_BASE}}: ${2:string}', '{', "\tcase ${3:A} = '${4:a}';$0", '}']],
  ['ctor', '__construct con promoción', ['public function __construct(', '\tprivate readonly ${1:string} \\$${2:name},', ') {', '}$0']],
  ['pubf', 'public function', ['public function ${1:name}(${2}): ${3:void}', '{', '\t$0', '}']],
  ['prif', 'private function', ['private function ${1:name}(${2}): ${3:void}', '{', '\t$0', '}']],
  ['pubsf', 'public static function', ['public static function ${1:name}(${2}): ${3:void}', '{', '\t$0', '}']],
  ['fn', 'function', ['function ${1:name}(${2}): ${3:void}', '{', '\t$0', '}']],
  ['fa', 'arrow function', ['fn(${1:\\$x}) => ${2:\\$x}$0']],
  ['fore', 'foreach', ['foreach (\\$${1:items} as \\$${2:item}) {', '\t$0', '}']],
  ['forek', 'foreach clave => valor', ['foreach (\\$${1:items} as \\$${2:key} => \\$${3:value}) {', '\t$0', '}']],
  ['fori', 'for', ['for (\\$${1:i} = 0; \\$${1:i} < ${2:\\$n}; \\$${1:i}++) {', '\t$0', '}']],
  ['if', 'if', ['if (${1:cond}) {', '\t$0', '}']],
  ['ifel', 'if / else', ['if (${1:cond}) {', '\t$2', '} else {', '\t$0', '}']],
  ['try', 'try / catch', ['try {', '\t$1', '} catch (${2:\\Throwable} \\$e) {', '\t$0', '}']],
  ['match', 'match', ['\\$${1:r} = match (${2:\\$x}) {', '\t${3:1} => ${4:\'a\'},', '\tdefault => ${5:null},', '};$0']],
  ['vd', 'var_dump', ['var_dump($0);']],
  ['pr', 'print_r', ['print_r($0);']],
  ['eco', 'echo', ['echo $0;']],
  ['thr', 'throw', ['throw new ${1:\\RuntimeException}(${2:\'mensaje\'});$0']],
  ['test', 'PHPUnit test', ['public function test${1:Name}(): void', '{', '\t$0', '}']],
];

const shell: Row[] = [
  ['bash', 'shebang + modo estricto', ['#!/usr/bin/env bash', 'set -euo pipefail', '', '$0']],
  ['sdir', 'directorio del script', ['${1:dir}="\\$(cd "\\$(dirname "\\${BASH_SOURCE[0]}")" && pwd)"$0']],
  ['if', 'if', ['if [[ ${1:cond} ]]; then', '\t$0', 'fi']],
  ['ifel', 'if / else', ['if [[ ${1:cond} ]]; then', '\t$2', 'else', '\t$0', 'fi']],
  ['for', 'for in', ['for ${1:item} in ${2:"\\$@"}; do', '\t$0', 'done']],
  ['fori', 'for numérico', ['for ((${1:i} = 0; ${1:i} < ${2:n}; ${1:i}++)); do', '\t$0', 'done']],
  ['while', 'while read línea a línea', ['while IFS= read -r ${1:line}; do', '\t$0', 'done < ${2:"\\$file"}']],
  ['case', 'case', ['case ${1:"\\$1"} in', '\t${2:patron})', '\t\t$0', '\t\t;;', '\t*)', '\t\t;;', 'esac']],
  ['fn', 'función', ['${1:name}() {', '\t$0', '}']],
  ['opts', 'getopts', ['while getopts "${1:hv}" opt; do', '\tcase \\$opt in', '\t\th) $0 ;;', '\t\t*) exit 2 ;;', '\tesac', 'done', 'shift \\$((OPTIND - 1))']],
  ['trap', 'trap de limpieza', ['cleanup() {', '\t$0', '}', 'trap cleanup EXIT']],
  ['here', 'heredoc', ["cat <<'${1:EOF}'", '$0', '${1:EOF}']],
  ['cmdx', 'comprobar comando', ['if ! command -v ${1:git} >/dev/null 2>&1; then', '\techo "falta ${1:git}" >&2', '\texit 1', 'fi$0']],
  ['log', 'función log con fecha', ['log() {', '\tprintf \'%s %s\\n\' "\\$(date +\'%F %T\')" "\\$*" >&2', '}$0']],
  ['def', 'variable con valor por defecto', ['${1:VAR}="\\${${1:VAR}:-${2:valor}}"$0']],
];

export const BUILT_IN: Record<string, Snippet[]> = { go: t(go), java: t(java), php: t(php), shell: t(shell) };

export interface SurroundTemplate {
  label: string;
  body: string;
}

const S = '$TM_SELECTED_TEXT';
const block = (head: string, tail = '}') => `${head}\n\t${S}\n${tail}$0`;

const SURROUND: Record<string, SurroundTemplate[]> = {
  go: [
    { label: 'if', body: block('if ${1:cond} {') },
    { label: 'for range', body: block('for ${1:_}, ${2:v} := range ${3:items} {') },
    { label: 'func', body: block('func ${1:name}() {') },
    { label: 'goroutine', body: block('go func() {', '}()') },
  ],
  java: [
    { label: 'if', body: block('if (${1:cond}) {') },
    { label: 'try / catch', body: `try {\n\t${S}\n} catch (\${1:Exception} e) {\n\t\${2:throw new RuntimeException(e);}\n}$0` },
    { label: 'for-each', body: block('for (${1:var} ${2:item} : ${3:items}) {') },
    { label: 'synchronized', body: block('synchronized (${1:this}) {') },
  ],
  php: [
    { label: 'if', body: block('if (${1:cond}) {') },
    { label: 'try / catch', body: `try {\n\t${S}\n} catch (\${1:\\Throwable} \\$e) {\n\t$2\n}$0` },
    { label: 'foreach', body: block('foreach (\\$${1:items} as \\$${2:item}) {') },
    { label: 'function', body: `function \${1:name}(): \${2:void}\n{\n\t${S}\n}$0` },
  ],
  shell: [
    { label: 'if', body: block('if [[ ${1:cond} ]]; then', 'fi') },
    { label: 'for', body: block('for ${1:item} in ${2:"\\$@"}; do', 'done') },
    { label: 'función', body: block('${1:name}() {') },
    { label: '"$( … )"', body: `"\\$(${S})"$0` },
  ],
};

const COMMON: SurroundTemplate[] = [
  { label: '( … )', body: `(${S})$0` },
  { label: '" … "', body: `"${S}"$0` },
  { label: '/* … */', body: `/* ${S} */$0` },
];

export function surroundTemplates(language: string): SurroundTemplate[] {
  return [...(SURROUND[language] ?? []), ...COMMON];
}
