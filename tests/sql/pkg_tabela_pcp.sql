-- Order package: inputs from the technical sheet, closing with the stock
-- check, reopening, raw material, make-to-order items, cut mixes.
BEGIN;
SELECT plan(5);

-- Fixture: a sausage line, a boxed product whose sheet asks for one box and
-- 10 g of nitrite per box and 5 kg of pork; an ended order that made 3 boxes.
INSERT INTO tavro_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'Empresa Um');
INSERT INTO tavro.usuario_empresa (usuario, codigo_empresa) VALUES (current_user, 1);
INSERT INTO tavro_mat.unidade_medida VALUES ('KG', 'Quilo'), ('UN', 'Unidade'), ('CX', 'Caixa');
INSERT INTO tavro_mat.almoxarifado (codigo_almoxarifado, codigo_empresa, nome) VALUES (11, 1, 'Embalagens'), (12, 1, 'Insumos');
INSERT INTO tavro_fis.conta_contabil (codigo_conta_contabil, conta, codigo_conta_contabil_pai, ativa) VALUES (3100, '3.1', NULL, 1), (3102, '3.1.02', 3100, 1);
INSERT INTO tavro_ger.objeto_custo (codigo_objeto_custo, descricao, codigo_empresa) VALUES (104, 'CC Embutidos', 1);
INSERT INTO tavro_mat.material (codigo_material, nome, codigo_unidade_medida, codigo_almoxarifado) VALUES
    (5001, 'Caixa', 'UN', 11), (5104, 'Nitrito', 'KG', 12), (1021, 'Linguiça', 'CX', NULL), (1099, 'Carne Suína', 'KG', NULL);
INSERT INTO tavro_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_material, codigo_unidade_medida) VALUES
    (21, '40010', 'Linguiça Toscana', 1021, 'CX'), (22, '40011', 'Calabresa', 1021, 'CX'), (99, '90012', 'Carne Suína', 1099, 'KG');
INSERT INTO tavro_pcp.ficha_tecnica (id_ficha_tecnica, sequencial_produto) VALUES (21, 21);
INSERT INTO tavro_pcp.ficha_tecnica_item (id_ficha_tecnica_item, id_ficha_tecnica, especie, tipo, codigo_material, sequencial_produto, quantidade) VALUES
    (1, 21, 'E', 'G', 5001, NULL, 1), (2, 21, 'I', 'G', 5104, NULL, 0.01), (3, 21, 'M', 'M', NULL, 99, 5);
UPDATE tavro_ven.produto SET id_ficha_tecnica = 21 WHERE sequencial_produto = 21;
INSERT INTO tavro_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao, tipo_processo, codigo_almoxarifado_insumo,
       codigo_objeto_custo, codigo_conta_contabil_consumo) VALUES (4, 1, 'Embutidos', 'E', 12, 104, 3102), (5, 1, 'Outra', 'E', 12, 104, 3102);
INSERT INTO tavro_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, id_linha_producao, origem, situacao, data_programacao, data_encerramento, prioridade)
VALUES (100, 1, 4, 'E', 'C', current_date - 2, current_date - 1, 1);
INSERT INTO tavro_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, codigo_empresa, sequencial_produto, quantidade_produzir, tipo_unidade_medida)
VALUES (1000, 100, 1, 21, 10, 'U');
INSERT INTO tavro_pcp.lote_entrada (id_tabela_pcp, id_item_tabela_pcp, sequencial_produto, peso, producao, cancelado)
VALUES (100, 1000, 21, 5, 1, 0), (100, 1000, 21, 5, 1, 0), (100, 1000, 21, 5, 1, 0), (100, 1000, 21, 5, 1, 1);
INSERT INTO tavro_pcp.item_tabela_pcp_insumo (id_item_tabela_pcp_insumo, id_tabela_pcp, sequencial_produto, codigo_material, origem, consumo_real, codigo_almoxarifado, codigo_conta_contabil)
VALUES (nextval('tavro_pcp.sq_item_tabela_pcp_insumo'), 100, 21, 5001, 'M', 0, 11, 3102);
INSERT INTO tavro_mat.conta_corrente_estoque (codigo_empresa, codigo_material, codigo_almoxarifado, operacao, quantidade, valor_unitario)
VALUES (1, 5001, 12, 'E', 1000, 2), (1, 5104, 12, 'E', 0.02, 40);

-- Order 101 is the source of the copies below; the inputs, closing and reopening
-- contracts are in ciclo.sql.
INSERT INTO tavro_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, id_linha_producao, origem, situacao, data_programacao, prioridade)
VALUES (101, 1, 4, 'E', 'A', current_date + 1, 2);
SELECT pkg_tavro.set_empresa(1);

-- Items of the running order (its raw material follows from them)
INSERT INTO tavro_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, codigo_empresa, sequencial_produto, quantidade_produzir, tipo_unidade_medida)
VALUES (1010, 101, 1, 21, 5, 'U'), (1011, 101, 1, 21, 6, 'U'), (1012, 101, 1, 22, 7, 'U');

-- Raw material from the sheet, refused while the order runs on the floor
SELECT is(pkg_tabela_pcp.calc_ficha_tecnica_mat_prima(101), 1, 'one raw-material line is generated');
SELECT is((SELECT quantidade FROM tavro_pcp.ordem_producao WHERE id_tabela_pcp = 101), 55.000::numeric,
          '5 kg of pork for each of the 11 boxes of the product that has a sheet');
SELECT pkg_historico_horas_tabela_pcp.ativa_desativa(101, NULL, 'E');
SELECT throws_like('SELECT pkg_tabela_pcp.calc_ficha_tecnica_mat_prima(101)', 'Operação não Permitida!%', 'a running order keeps its raw material');

-- Make-to-order item; a finished customer order stays finished
INSERT INTO tavro_fin.cliente VALUES (1, 'Cliente', NULL);
INSERT INTO tavro_ven.pedido (sequencial_pedido, codigo_cliente, codigo_empresa, situacao_producao) VALUES (1, 1, 1, 'PL'), (2, 1, 1, 'FI');
INSERT INTO tavro_ven.item_pedido VALUES (1, 1, 22, 30, 'U', 1, NULL), (2, 2, 22, 12, 'U', 1, NULL);
SELECT pkg_tabela_pcp.gera_item_encomenda(101, '1');
SELECT pkg_tabela_pcp.gera_item_encomenda(101, '2');
SELECT results_eq($$SELECT p.sequencial_pedido, p.situacao_producao, i.quantidade_produzir, i.tipo_unidade_medida
                      FROM tavro_ven.pedido p JOIN tavro_pcp.item_tabela_pcp i ON i.sequencial_pedido = p.sequencial_pedido
                     WHERE i.id_tabela_pcp = 101 ORDER BY 1$$,
                  $$VALUES (1::numeric, 'PR'::varchar, 30::numeric, 'U'::varchar), (2, 'FI', 12, 'U')$$,
                  'the customer-order items join the order and only the waiting order goes into production');
SELECT throws_like('SELECT pkg_tabela_pcp.gera_item_encomenda(101, ''1'')', '%já está programado%', 'a customer-order item is scheduled once');

SELECT * FROM finish();
ROLLBACK;
