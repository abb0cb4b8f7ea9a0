"""The OpenAPI document as a second YAML parser reads it (PyYAML, which Python's OpenAPI
tools use): it must load, and load to the same document the Node.js tools read, so that
no line means one thing to one parser and another to the other.

    python3 tests/openapi/yaml_yukle.py docs/openapi.yaml
"""

import json
import subprocess
import sys

import yaml


def main() -> int:
    yol = sys.argv[1] if len(sys.argv) > 1 else "docs/openapi.yaml"
    with open(yol, encoding="utf-8") as f:
        try:
            belge = yaml.safe_load(f)
        except yaml.YAMLError as e:
            print(f"FAIL  PyYAML {yol} okuyamadı: {e}")
            print("0 passed, 1 failed")
            return 1
    # The yaml package of the example test, as its reader of the same file.
    node = subprocess.run(
        ["node", "--input-type=module", "-e",
         "import {readFileSync} from 'node:fs'; import YAML from 'yaml';"
         "process.stdout.write(JSON.stringify(YAML.parse(readFileSync(process.argv[1], 'utf8'))));", yol],
        capture_output=True, text=True, check=False)
    if node.returncode != 0:
        print(f"FAIL  node yaml {yol} okuyamadı: {node.stderr}")
        print("0 passed, 1 failed")
        return 1
    # JSON both ways: a date or a number the two read differently shows up as a difference.
    pyyaml = json.loads(json.dumps(belge, default=str))
    if pyyaml != json.loads(node.stdout):
        print(f"FAIL  {yol}: PyYAML ile Node.js'in yaml paketi belgeyi farklı okuyor")
        print("0 passed, 1 failed")
        return 1
    print(f"ok    {yol}: PyYAML ve yaml aynı belgeyi okuyor ({len(belge['paths'])} yol)")
    print("1 passed, 0 failed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
